// The print exports: each hands the host's owner, printer and invoice key to its layout unchanged
// and returns when the layout returns; the layout's exceptions, the silent abort included, reach
// the host.
#include "plugin/Library.h"
#include "platform/core/Exceptions.h"
#include "platform/dotmatrix/DotMatrixPrinter.h"
#include "printing/LayoutPulvenor.h"
#include "printing/LayoutVasquedol.h"
#include "printing/LayoutsClienteChamador.h"
#include "printing/LayoutsLimiteItens.h"
#include "printing/LayoutsObservacoesFixas.h"
#include "printing/LayoutsOltrevia.h"
#include "printing/LayoutsPaginasContinuadas.h"
#include "printing/LayoutsTitulosPagar.h"

// extern "C" keeps the plain function name as the exported symbol, and the default visibility
// exports it even when the library is built with hidden symbols. Such names cannot be overloaded,
// so each export needs a name of its own.
#define KAVRO_EXPORT extern "C" __attribute__((visibility("default")))

using kavro::dotmatrix::DotMatrixPrinter;

namespace {
namespace exportacao {

// The common path of the print exports: the layout arrives as a function pointer, so an export
// only chooses which function runs. An export whose layout has another signature does not compile.
void imprime(kavro::printing::TImpressaoNotaEntradaProc layout, QObject* owner, DotMatrixPrinter* printer, double key)
{
    // A print may be the first call the host makes, so the load stage runs before the layout, and
    // before the printer is checked.
    kavro::plugin::ensureLoaded();
    // The layout takes the printer by reference, so a null pointer has to be stopped before it is
    // dereferenced. The owner is passed on without a check, and a layout may therefore receive a
    // null one.
    if (!printer)
        throw kavro::Error(QStringLiteral("Nenhuma impressora matricial recebida para a impressão da nota."));
    // The key stays a double all the way, with no conversion or rounding here; a double holds
    // whole numbers exactly up to 9007199254740992.
    layout(owner, *printer, key);
}

} // namespace exportacao
} // namespace

// The symbol carries no parameter types, so changing the order or types of these three parameters
// would still link while a host built for the old form passes the wrong values.
KAVRO_EXPORT void ex_imprime_nota_entrada_norvesa_famelo(QObject* owner, DotMatrixPrinter* printer, double key)
{
    exportacao::imprime(&kavro::printing::imprime_nota_entrada_norvesa_famelo, owner, printer, key);
}

KAVRO_EXPORT void ex_imprime_nota_entrada_norvesa_calmira(QObject* owner, DotMatrixPrinter* printer, double key)
{
    exportacao::imprime(&kavro::printing::imprime_nota_entrada_norvesa_calmira, owner, printer, key);
}

// Symbol lookup is case-sensitive, so the mixed-case exports have to keep their spelling just as
// the lower-case ones do.
KAVRO_EXPORT void ex_ImpressaoNotaEntradaCestavio(QObject* owner, DotMatrixPrinter* printer, double key)
{
    exportacao::imprime(&kavro::printing::ImpressaoNotaEntradaCestavio, owner, printer, key);
}

KAVRO_EXPORT void ex_imprime_nota_entrada_pulvenor(QObject* owner, DotMatrixPrinter* printer, double key)
{
    exportacao::imprime(&kavro::printing::imprime_nota_entrada_pulvenor, owner, printer, key);
}

KAVRO_EXPORT void ex_ImpressaoNotaEntradaZelmoCastrino(QObject* owner, DotMatrixPrinter* printer, double key)
{
    exportacao::imprime(&kavro::printing::ImpressaoNotaEntradaZelmoCastrino, owner, printer, key);
}

// The exports that share this name's beginning are separate entries, each tied to its own layout
// function; nothing here picks a variant at run time.
KAVRO_EXPORT void ex_imprime_nota_entrada_norvesa(QObject* owner, DotMatrixPrinter* printer, double key)
{
    exportacao::imprime(&kavro::printing::imprime_nota_entrada_norvesa, owner, printer, key);
}

KAVRO_EXPORT void ex_imprime_nota_entrada_norvesa_continuo(QObject* owner, DotMatrixPrinter* printer, double key)
{
    exportacao::imprime(&kavro::printing::imprime_nota_entrada_norvesa_continuo, owner, printer, key);
}

KAVRO_EXPORT void ex_imprime_nota_entrada_norvesa_bortenha(QObject* owner, DotMatrixPrinter* printer, double key)
{
    exportacao::imprime(&kavro::printing::imprime_nota_entrada_norvesa_bortenha, owner, printer, key);
}

KAVRO_EXPORT void ex_imprime_nota_entrada_norvesa_serrovel(QObject* owner, DotMatrixPrinter* printer, double key)
{
    exportacao::imprime(&kavro::printing::imprime_nota_entrada_norvesa_serrovel, owner, printer, key);
}

KAVRO_EXPORT void ex_imprime_nota_entrada_danovelt(QObject* owner, DotMatrixPrinter* printer, double key)
{
    exportacao::imprime(&kavro::printing::imprime_nota_entrada_danovelt, owner, printer, key);
}

KAVRO_EXPORT void ex_imprime_nota_entrada_quelvaria(QObject* owner, DotMatrixPrinter* printer, double key)
{
    exportacao::imprime(&kavro::printing::imprime_nota_entrada_quelvaria, owner, printer, key);
}

KAVRO_EXPORT void ex_ImprimeNotaEntradaPelvin(QObject* owner, DotMatrixPrinter* printer, double key)
{
    exportacao::imprime(&kavro::printing::ImprimeNotaEntradaPelvin, owner, printer, key);
}

KAVRO_EXPORT void ex_imprime_nota_entrada_lumeta(QObject* owner, DotMatrixPrinter* printer, double key)
{
    exportacao::imprime(&kavro::printing::imprime_nota_entrada_lumeta, owner, printer, key);
}

KAVRO_EXPORT void ex_imprime_nota_entrada_brinazzo(QObject* owner, DotMatrixPrinter* printer, double key)
{
    exportacao::imprime(&kavro::printing::imprime_nota_entrada_brinazzo, owner, printer, key);
}

KAVRO_EXPORT void ex_imprime_nota_entrada_tarvisco(QObject* owner, DotMatrixPrinter* printer, double key)
{
    exportacao::imprime(&kavro::printing::imprime_nota_entrada_tarvisco, owner, printer, key);
}

KAVRO_EXPORT void ex_imprime_nota_entrada_oltrevia(QObject* owner, DotMatrixPrinter* printer, double key)
{
    exportacao::imprime(&kavro::printing::imprime_nota_entrada_oltrevia, owner, printer, key);
}

// Exported beside ex_imprime_nota_entrada_oltrevia and not in place of it: a host that calls the
// other name still gets the other layout.
KAVRO_EXPORT void ex_ImprimeNotaEntradaOltreviaNovo(QObject* owner, DotMatrixPrinter* printer, double key)
{
    exportacao::imprime(&kavro::printing::ImprimeNotaEntradaOltreviaNovo, owner, printer, key);
}

// A further layout needs one more function of this shape, placed before the macro is undefined
// below.
KAVRO_EXPORT void ex_imprime_nota_entrada_vasquedol(QObject* owner, DotMatrixPrinter* printer, double key)
{
    exportacao::imprime(&kavro::printing::imprime_nota_entrada_vasquedol, owner, printer, key);
}

#undef KAVRO_EXPORT
