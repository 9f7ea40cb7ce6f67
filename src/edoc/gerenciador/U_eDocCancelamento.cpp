/*
 * Binds the shared cancellation dialog to the open service manager and hands the user's answer
 * back to it. Confirming and leaving both pass through responde, which sends the justification,
 * reason and options to dadosCancelamento and differs only in the reprint value and the final
 * flag.
 */
#include "edoc/gerenciador/U_eDocCancelamento.h"

#include "edoc/gerenciador/U_eDoc.h"
#include "platform/core/Exceptions.h"

#include <QPlainTextEdit>
#include <QTabWidget>

namespace kavro::edoc {
namespace {

TF_eDoc& gerenciadorDoDialogoCancelamento()
{
    // Runs while the base class's arguments are evaluated, so without a manager the constructor
    // throws before any dialog exists.
    if (!F_eDoc)
        throw Error(QStringLiteral("O Gerenciador e-Doc não está aberto."));
    return *F_eDoc;
}

} // namespace

TF_eDocCancelamento::TF_eDocCancelamento(QWidget* AOwner)
    : TF_eDocNFeCancelamento(AOwner, gerenciadorDoDialogoCancelamento().Q_NFeSelecionada.get(),
                             gerenciadorDoDialogoCancelamento().Q_ParametrosVendas.get(), false,
                             [](QObject* sender) {
                                 // "&OK": the values the confirmation set
                                 auto* d = static_cast<TF_eDocCancelamento*>(sender);
                                 d->responde(d->vReimprime, true);
                             }),
      gerenciador_(F_eDoc)
{
    setObjectName(QStringLiteral("F_eDocCancelamento"));
    retornoAoDestruir_ = false;
}

bool TF_eDocCancelamento::notaFaturamento() const
{
    // Asks whether the tab is visible, not whether it is the current one.
    const QTabWidget* abas = gerenciador_->PageControl1;
    return abas->isTabVisible(abas->indexOf(gerenciador_->TabSheetRomaneio));
}

void TF_eDocCancelamento::responde(int reimprime, bool cancelamento_nota)
{
    gerenciador_->dadosCancelamento(MemoJustificativaCancelamento->toPlainText(), vMotivoCancelamento, reimprime, vRecepcaoFisica, vPedidoDestino,
                                    cancelamento_nota);
}

void TF_eDocCancelamento::SpeedButton3Click()
{
    // Comes before responde, which reads the dialog's fields.
    atualizaDadosCancelamento();
    responde(0, false);
    removeFiltroSelecao();
    close();
}

} // namespace kavro::edoc
