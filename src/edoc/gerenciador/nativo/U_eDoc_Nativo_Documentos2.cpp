// TF_eDoc_Nativo: "Desfazer Faturamento" and its rules for this manager (the undo itself, "Certificados"
// and the financial documents are the frame's, U_eDoc_Base_Faturamento.cpp).
#include "edoc/gerenciador/nativo/U_eDoc_Nativo.h"

#include "core/U_KAVRO_Consultas.h"
#include "edoc/motor/AcompanhamentosEdoc.h"
#include "edoc/acompanhamentos/DocumentosEdoc.h"
#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "edoc/motor/SituacaoCTe.h"
#include "edoc/gerenciador/dialogos/U_eDocNFeCancelamento.h"
#include "printing/ICertificadoSanitario.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QDialog>
#include <QLayout>
#include <QPushButton>
#include <QTabWidget>

namespace kavro::edoc {
// Wires the certificate and undo-invoicing buttons and answers two questions about the manager's
// state. criaBotaoDesfazer has to run before btnDesfazer is connected. A click on that button
// hands the form's follow-ups object to desfazerFaturamentoSelecao.
void TF_eDoc_Nativo::ligaDocumentos()
{
    criaBotaoDesfazer();
    ui::connectGuarded(btnCertificados, &QPushButton::clicked, this, [this] { BtnCertificadosClick(); });
    ui::connectGuarded(btnDesfazer, &QPushButton::clicked, this, [this] { btnDesfazerClick(); });
}

// Needs the edoc:: qualifier: without it the method would call itself without end.
bool TF_eDoc_Nativo::titulosBaixados() { return edoc::titulosBaixados(); }

bool TF_eDoc_Nativo::cancelamentoComVariosDocumentos() const
{
    // With no dialog open the answer is false; the pointer test must come first because the flag
    // is read through it.
    return F_eDocNFeCancelamento && F_eDocNFeCancelamento->vVariosDocumentosComLeitor;
}

// --- Undo invoicing

void TF_eDoc_Nativo::btnDesfazerClick() { desfazerFaturamentoSelecao(acompanhamentosEdoc(), true); }

} // namespace kavro::edoc
