#include "printing/ImpressaoDocumentos.h"

#include "framework/FormFactory.h"
#include "printing/IImpressaoDocumentos.h"
#include "printing/IRelatoriosArmazenados.h"
#include "printing/U_ImprimeDocumento.h"
#include "printing/U_LayoutNotaFiscal.h"
#include "printing/U_eDocImpressaoDocumentos.h"

namespace kavro::printing {

ILayoutNotaFiscal::~ILayoutNotaFiscal() = default;
IImprimeDocumento::~IImprimeDocumento() = default;
IGerenciadorDocumentosCTe::~IGerenciadorDocumentosCTe() = default;
IeDocImpressaoDocumentos::~IeDocImpressaoDocumentos() = default;
IConsultasImpressaoNotaFiscal::~IConsultasImpressaoNotaFiscal() = default;
IDesignerRelatorio::~IDesignerRelatorio() = default;
IExecutorRelatorio::~IExecutorRelatorio() = default;

void registraImpressaoDocumentos()
{
    framework::FormFactory<ILayoutNotaFiscal>::set([](QWidget* parent) -> std::unique_ptr<ILayoutNotaFiscal> {
        return std::unique_ptr<ILayoutNotaFiscal>(framework::makeForm<TF_LayoutNotaFiscal>(parent));
    });
    framework::FormFactory<IImprimeDocumento>::set([](QWidget* parent) -> std::unique_ptr<IImprimeDocumento> {
        auto* form = framework::makeForm<TF_ImprimeDocumento>(parent);
        F_ImprimeDocumento = form;
        return std::unique_ptr<IImprimeDocumento>(form);
    });
    framework::FormFactory<IeDocImpressaoDocumentos>::set([](QWidget* parent) -> std::unique_ptr<IeDocImpressaoDocumentos> {
        auto* form = framework::makeForm<TF_eDocImpressaoDocumentos>(parent);
        F_eDocImpressaoDocumentos = form;
        return std::unique_ptr<IeDocImpressaoDocumentos>(form);
    });
}

} // namespace kavro::printing
