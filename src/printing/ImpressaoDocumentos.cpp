/*
 * Binds the printing interfaces to their implementations by storing one creation function per
 * interface in framework::FormFactory. Registration builds no form; each is made when a caller
 * asks its factory, so registraImpressaoDocumentos has to run before that. Invoice printing goes
 * through a small adapter that forwards to imprimeLayoutNota.
 */
#include "printing/ImpressaoDocumentos.h"

#include "framework/widgets/FormFactory.h"
#include "printing/IImpressaoDocumentos.h"
#include "printing/ExecutorRelatorio.h"
#include "printing/IRelatoriosArmazenados.h"
#include "printing/ImpressaoLayoutNota.h"
#include "printing/U_Designer.h"
#include "printing/U_ImprimeDocumento.h"
#include "printing/U_LayoutNotaFiscal.h"
#include "printing/U_eDocImpressaoDocumentos.h"

namespace kavro::printing {

// Defined out of line so that each interface has one home for its vtable and type information
// instead of a copy in each file that includes the header.
ILayoutNotaFiscal::~ILayoutNotaFiscal() = default;
IImprimeDocumento::~IImprimeDocumento() = default;
IConsultasImpressaoNotaFiscal::~IConsultasImpressaoNotaFiscal() = default;
IDesignerRelatorio::~IDesignerRelatorio() = default;
IExecutorRelatorio::~IExecutorRelatorio() = default;
IImpressaoLayoutNota::~IImpressaoLayoutNota() = default;

namespace {

// Holds no state: each method only picks the destination and passes the result on, false meaning
// nothing was produced.
class ImpressaoLayoutNota : public IImpressaoLayoutNota {
public:
    bool Visualiza(const QString& layout, double nota) override
    {
        return imprimeLayoutNota(layout, nota, DestinoLayoutNota::Visualizacao);
    }
    bool Imprime(const QString& layout, double nota) override
    {
        return imprimeLayoutNota(layout, nota, DestinoLayoutNota::Impressora);
    }
    bool GravaPdf(const QString& layout, double nota, const QString& arquivo) override
    {
        return imprimeLayoutNota(layout, nota, DestinoLayoutNota::Pdf, arquivo);
    }
};

} // namespace

void registraImpressaoDocumentos()
{
    framework::FormFactory<ILayoutNotaFiscal>::set([](QWidget* parent) -> std::unique_ptr<ILayoutNotaFiscal> {
        return std::unique_ptr<ILayoutNotaFiscal>(framework::makeForm<TF_LayoutNotaFiscal>(parent));
    });
    framework::FormFactory<IImprimeDocumento>::set([](QWidget* parent) -> std::unique_ptr<IImprimeDocumento> {
        auto* form = framework::makeForm<TF_ImprimeDocumento>(parent);
        // The global pointer follows the latest form created and does not own it; the returned
        // unique_ptr does. Creating a second form redirects the pointer.
        F_ImprimeDocumento = form;
        return std::unique_ptr<IImprimeDocumento>(form);
    });
    framework::FormFactory<IeDocImpressaoDocumentos>::set([](QWidget* parent) -> std::unique_ptr<IeDocImpressaoDocumentos> {
        auto* form = framework::makeForm<TF_eDocImpressaoDocumentos>(parent);
        F_eDocImpressaoDocumentos = form;
        return std::unique_ptr<IeDocImpressaoDocumentos>(form);
    });
    framework::FormFactory<IDesignerRelatorio>::set(
        [](QWidget* parent) -> std::unique_ptr<IDesignerRelatorio> { return std::make_unique<TF_Designer>(parent); });
    framework::FormFactory<IExecutorRelatorio>::set(
        [](QWidget*) -> std::unique_ptr<IExecutorRelatorio> { return std::make_unique<ExecutorRelatorio>(); });
    // This interface has the same nomeFormulario as ILayoutNotaFiscal, but the factories are
    // separate because they are chosen by interface type. The parent is ignored, as the adapter is
    // no widget.
    framework::FormFactory<IImpressaoLayoutNota>::set(
        [](QWidget*) -> std::unique_ptr<IImpressaoLayoutNota> { return std::make_unique<ImpressaoLayoutNota>(); });
}

} // namespace kavro::printing
