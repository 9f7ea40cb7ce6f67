/*
 * Maps export names to layout procedures through one constant table and prints an invoice by the
 * name held in the configuration. imprimeNotaConfigurada reads and trims the name, looks it up
 * with layoutDaExportacao and calls the procedure found, or shows an error. The name list comes
 * from the same table, so the lookup finds each name that it offers.
 */
#include "printing/ExportacoesImpressao.h"

#include "core/U_KAVRO_Consultas.h"
#include "printing/LayoutPulvenor.h"
#include "printing/LayoutVasquedol.h"
#include "printing/LayoutsClienteChamador.h"
#include "printing/LayoutsLimiteItens.h"
#include "printing/LayoutsObservacoesFixas.h"
#include "printing/LayoutsOltrevia.h"
#include "printing/LayoutsPaginasContinuadas.h"
#include "printing/LayoutsTitulosPagar.h"
#include "platform/ui/DialogService.h"

namespace kavro::printing {

namespace {

// One table row: the name as the configuration writes it and the procedure it stands for. Plain
// pointers let the whole table be constexpr, ready before any code runs.
struct Exportacao {
    const char* nome;
    TImpressaoNotaEntradaProc layout;
};

// The family's 18 exports (imprime_nota_entrada_tebrano has none).
constexpr Exportacao kExportacoes[] = {
    {"ex_imprime_nota_entrada_norvesa_famelo", &imprime_nota_entrada_norvesa_famelo},
    {"ex_imprime_nota_entrada_norvesa_calmira", &imprime_nota_entrada_norvesa_calmira},
    {"ex_ImpressaoNotaEntradaCestavio", &ImpressaoNotaEntradaCestavio},
    {"ex_imprime_nota_entrada_pulvenor", &imprime_nota_entrada_pulvenor},
    {"ex_ImpressaoNotaEntradaZelmoCastrino", &ImpressaoNotaEntradaZelmoCastrino},
    {"ex_imprime_nota_entrada_norvesa", &imprime_nota_entrada_norvesa},
    {"ex_imprime_nota_entrada_norvesa_continuo", &imprime_nota_entrada_norvesa_continuo},
    {"ex_imprime_nota_entrada_norvesa_bortenha", &imprime_nota_entrada_norvesa_bortenha},
    {"ex_imprime_nota_entrada_norvesa_serrovel", &imprime_nota_entrada_norvesa_serrovel},
    {"ex_imprime_nota_entrada_danovelt", &imprime_nota_entrada_danovelt},
    {"ex_imprime_nota_entrada_quelvaria", &imprime_nota_entrada_quelvaria},
    {"ex_ImprimeNotaEntradaPelvin", &ImprimeNotaEntradaPelvin},
    {"ex_imprime_nota_entrada_lumeta", &imprime_nota_entrada_lumeta},
    {"ex_imprime_nota_entrada_brinazzo", &imprime_nota_entrada_brinazzo},
    {"ex_imprime_nota_entrada_tarvisco", &imprime_nota_entrada_tarvisco},
    {"ex_imprime_nota_entrada_oltrevia", &imprime_nota_entrada_oltrevia},
    {"ex_ImprimeNotaEntradaOltreviaNovo", &ImprimeNotaEntradaOltreviaNovo},
    {"ex_imprime_nota_entrada_vasquedol", &imprime_nota_entrada_vasquedol},
};

} // namespace

// The comparison is exact, letter case included, and trims nothing:
// "ex_imprime_nota_entrada_lumeta" is found, the same name in capitals or without "ex_" is not.
// Callers must test for nullptr before calling the result.
TImpressaoNotaEntradaProc layoutDaExportacao(const QString& nomeExportacao)
{
    for (const Exportacao& e : kExportacoes)
        if (nomeExportacao == QLatin1String(e.nome))
            return e.layout;
    return nullptr;
}

// Names come in table order.
QStringList exportacoesImpressao()
{
    QStringList out;
    for (const Exportacao& e : kExportacoes)
        out << QString::fromLatin1(e.nome);
    return out;
}

void imprimeNotaConfigurada(QObject* owner, DotMatrixPrinter& impressora, double sequencialNotaEntrada)
{
    // A Null setting becomes an empty text, which matches no row and so ends in the error below.
    const QString nome = core::valorConfiguracao("imprime_nota_entrada").toString().trimmed();
    const TImpressaoNotaEntradaProc layout = layoutDaExportacao(nome);
    if (!layout) {
        ui::dialogs().error(kImpressaoNaoExecutada);
        return;
    }
    // The layout runs directly on the caller's printer, with no try around it, so its exceptions
    // reach the caller.
    layout(owner, impressora, sequencialNotaEntrada);
}

} // namespace kavro::printing
