// TF_eDoc: "Documentos", "Certificados" and "Desfazer Faturamento". The NF-e road and the undo are the
// frame's (DocumentosEdoc): a return NF-e ("DE") gets its documents by the company's
// DEVOLUCAO_ENTRADA_BOLETO, and the undo has no closed-remittance check.
#include "edoc/U_eDoc.h"
#include "platform/ui/EventGuard.h"

#include <QPushButton>

namespace kavro::edoc {

void TF_eDoc::ligaDocumentos()
{
    criaBotaoDesfazer();
    ui::connectGuarded(btnDocumentos, &QPushButton::clicked, this, [this] { btnDocumentosClick(); });
    ui::connectGuarded(btnCertificados, &QPushButton::clicked, this, [this] { BtnCertificadosClick(); });
    ui::connectGuarded(btnDesfazer, &QPushButton::clicked, this, [this] { btnDesfazerClick(); });
}

void TF_eDoc::btnDocumentosClick()
{
    IAcompanhamentosEdoc& a = acompanhamentosServico();
    if (!remessaDocumentosPropria(a))
        return;
    habilitarBotoes(false, false);
    struct Reabilita {
        TF_eDoc& form;
        ~Reabilita() { form.habilitarBotoes(true, false); }
    } reabilita{*this};
    if (abaExibida(TabSheetCTe) || abaExibida(TabSheetViagem) || abaExibida(TabSheetMDFe))
        documentosCTe();
    else
        documentosFinanceirosNFe(a, true);
}

void TF_eDoc::btnDesfazerClick() { desfazerFaturamentoSelecao(acompanhamentosServico(), false); }

} // namespace kavro::edoc
