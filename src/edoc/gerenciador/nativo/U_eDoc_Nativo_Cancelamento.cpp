// TF_eDoc_Nativo: "Cancela": the native form's dialog (TF_eDocNFeCancelamento), the context it adds to
// the frame's walk (CancelamentoNFe) and the database side of the NF-e and CT-e cancellation.
#include "core/U_KAVRO_Consultas.h"
#include "edoc/motor/fluxos/CancelamentoNFe.h"
#include "edoc/gerenciador/dialogos/U_eDocNFeCancelamento.h"
#include "edoc/gerenciador/nativo/U_eDoc_Nativo.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QApplication>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace kavro::edoc {
namespace {

// Connects the cancel button and supplies the dialog, the context and the database side of a
// cancellation. The dialog is created for one selection, kept in F_eDocNFeCancelamento and, on the
// manager's walk, released by the guard from abreDialogoCancelamentoNFe. It calls
// InformacoesDoCancelamento, which copies its answers into dadosCancelamentoNFe. The methods that
// record the cancellation pass that structure on, so the copy has to happen before them.
bool abaVisivelCancelamento(const QTabWidget* abas, QWidget* aba) { return abas->isTabVisible(abas->indexOf(aba)); }

} // namespace

void TF_eDoc_Nativo::ligaCancelamento()
{
    ui::connectGuarded(btnCancela, &QPushButton::clicked, this, [this] { btnCancelaClick(); });
    // Gives the printing path its own way into a cancellation: the dialog is created here and
    // gerenciaCancelamento runs on the same selection. The inner lambda holds selecao by
    // reference, so it must run before this call returns.
    gerenciaCancelamentoImpressao = [this](db::Query& selecao, int pImprime) {
        F_eDocNFeCancelamento = criaDialogoCancelamento(selecao);
        return cancelaImpressaoComDialogo(F_eDocNFeCancelamento, pImprime, [&] { gerenciaCancelamento(selecao); });
    };
}

TF_eDocNFeCancelamento* TF_eDoc_Nativo::criaDialogoCancelamento(db::Query& selecao)
{
    // Both tests must hold: a romaneio tab that is current but hidden gives false.
    const bool romaneio = PageControl1->currentWidget() == TabSheetRomaneio && abaVisivelCancelamento(PageControl1, TabSheetRomaneio);
    // The active window is the parent, so the dialog opens above whatever is on top; the form
    // stands in when the application has no active window.
    return new TF_eDocNFeCancelamento(QApplication::activeWindow() ? QApplication::activeWindow() : this, &selecao,
                                      Q_ParametrosVendas.get(), romaneio, [this](QObject* sender) { InformacoesDoCancelamento(sender); });
}

std::shared_ptr<void> TF_eDoc_Nativo::abreDialogoCancelamentoNFe(db::Query& selecao)
{
    F_eDocNFeCancelamento = criaDialogoCancelamento(selecao);
    // A null pointer with a deleter, used as a guard: the dialog is released when the last copy
    // goes, unless F_eDocNFeCancelamento has been cleared by then.
    return std::shared_ptr<void>(nullptr, [this](void*) {
        if (F_eDocNFeCancelamento)
            F_eDocNFeCancelamento->Release();
    });
}

bool TF_eDoc_Nativo::mostraGrupoCancelamento() const { return abaVisivelCancelamento(PageControl1, TabSheetNFe); }

ContextoCancelamentoNFe TF_eDoc_Nativo::contextoCancelamentoGerenciador()
{
    // The dialog is passed as a function because none need exist yet; the walk gets the one that
    // is open when it asks.
    ContextoCancelamentoNFe c = contextoCancelamentoNFe([this] { return F_eDocNFeCancelamento.data(); });
    // Evaluated at call time: the sales parameters are reopened if closed, and an empty result
    // counts as 0 instead of reading a field without a row.
    c.utilizaNFe = [this] {
        if (!Q_ParametrosVendas->active())
            reabreParametrosVendas();
        return Q_ParametrosVendas->eof() ? 0 : Q_ParametrosVendas->fieldByName(QStringLiteral("UTILIZA_NFE")).asInteger();
    };
    c.cancelarFaturamentoSupplierPay = [this](double id) { cancelarFaturamentoSupplierPay(id); };
    return c;
}

void TF_eDoc_Nativo::btnCancelaClick()
{
    // Returns nothing, so it can stop the cancellation only by throwing; it must stay ahead of
    // cancelarFacade.
    validarDataFaturamentoRomaneio();
    cancelarFacade();
}

void TF_eDoc_Nativo::cancelarNFeBanco(int id_nota_fiscal, const QDateTime& data_cancelamento)
{
    // The last argument is true only while a dialog exists with vVariosDocumentosComLeitor set;
    // with no dialog it is false.
    edoc::cancelarNFeBanco(id_nota_fiscal, data_cancelamento, dadosCancelamentoNFe,
                           linhaCancelamentoNFe(Q_NFeSelecionada.get(), F_eDocNFeCancelamento && F_eDocNFeCancelamento->vVariosDocumentosComLeitor));
}

void TF_eDoc_Nativo::cancelarCTeBanco(int id_cte, const QString& data_cancelamento)
{
    edoc::cancelarCTeBanco(id_cte, data_cancelamento, dadosCancelamentoNFe);
}

void TF_eDoc_Nativo::setarSituacaoNFeCancelada(double id_nota_fiscal, const QString& protocoloCancelamento, const QString& dataCancelamento,
                                               const QString& xmlDestinatario)
{
    edoc::setarSituacaoNFeCancelada(id_nota_fiscal, protocoloCancelamento, dataCancelamento, xmlDestinatario, dadosCancelamentoNFe);
}

// The edoc:: qualifier selects the free function. Unqualified, the name would find this method,
// which takes the same arguments, and it would call itself without end.
bool TF_eDoc_Nativo::mdfeBloqueiaDocumento(double idCTe, double idNotaFiscal) { return edoc::mdfeBloqueiaDocumento(idCTe, idNotaFiscal); }

void TF_eDoc_Nativo::InformacoesDoCancelamento(QObject* sender)
{
    // A sender of another type casts to null and leaves the data of the previous cancellation as
    // it was.
    auto* dialogo = qobject_cast<TF_eDocNFeCancelamento*>(sender);
    if (!dialogo)
        return;
    // The answers are copied so that the database methods can use them after the dialog is
    // released. Members of the structure not assigned here keep their value.
    dadosCancelamentoNFe.justificativa = dialogo->MemoJustificativaCancelamento->toPlainText();
    dadosCancelamentoNFe.reimprime = dialogo->vReimprime;
    dadosCancelamentoNFe.cancelamento_nota = dialogo->vCancelar;
    dadosCancelamentoNFe.motivo = dialogo->vMotivoCancelamento;
    dadosCancelamentoNFe.id_recepcao_produto = dialogo->vRecepcaoFisica;
    dadosCancelamentoNFe.sequencial_pedido_destino = dialogo->vPedidoDestino;
}

void TF_eDoc_Nativo::cancelarFaturamentoSupplierPay(double id_nota_fiscal) { acompanhamentosEdoc().cancelarFaturamentoSupplierPay(id_nota_fiscal); }

} // namespace kavro::edoc
