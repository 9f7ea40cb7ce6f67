// TF_eDoc: "Certificados" and "Desfazer Faturamento" (the undo is the frame's, without the
// closed-remittance check). "Documentos" is the frame's: a return NF-e ("DE") gets its documents by
// the company's DEVOLUCAO_ENTRADA_BOLETO.
#include "edoc/gerenciador/servico/U_eDoc.h"
#include "platform/ui/EventGuard.h"

#include <QPushButton>

namespace kavro::edoc {

void TF_eDoc::ligaDocumentos()
{
    criaBotaoDesfazer();
    ui::connectGuarded(btnCertificados, &QPushButton::clicked, this, [this] { BtnCertificadosClick(); });
    ui::connectGuarded(btnDesfazer, &QPushButton::clicked, this, [this] { btnDesfazerClick(); });
}

void TF_eDoc::btnDesfazerClick() { desfazerFaturamentoSelecao(acompanhamentosServico(), false); }

} // namespace kavro::edoc
