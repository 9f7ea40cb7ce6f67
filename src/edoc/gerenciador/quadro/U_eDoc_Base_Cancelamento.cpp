// TF_eDoc_Base: "Cancela": the facade by tab and the NF-e cancellation walk's context (CancelamentoNFe).
#include "core/U_KAVRO_Consultas.h"
#include "edoc/gerenciador/dialogos/U_eDocNFeCancelamento.h"
#include "edoc/gerenciador/quadro/U_eDoc_Base.h"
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

// Sends the cancel command to the document kind of the visible tab and gives the NF-e walk its
// access to the form. MDF-e is tried first, then CT-e, and what remains takes the NF-e path. There
// the selection check stores vTipoReimpressao, which gerenciaCancelamento uses later, so the check
// must run first. The form and the walk share dadosCancelamentoNFe through a pointer, and the
// dialog is fetched through a function at each use because it may be absent.
ContextoCancelamentoNFe TF_eDoc_Base::contextoCancelamentoNFe(std::function<TF_eDocNFeCancelamento*()> dialogo)
{
    ContextoCancelamentoNFe c;
    c.log = progresso();
    c.formaEmissao = [this] {
        TFormaEmissao forma;
        formaEmissaoNFe(forma);
        return int(forma.codigo);
    };
    c.validaSigSifApuracaoFechamentoAbate = V_ValidaSigSifApuracaoFechamentoAbate;
    c.existeGuiaRecolhimento = V_ExistGuiaRecolhimento;
    c.codigoPais = [] { return core::valorConfiguracao("CODIGO_PAIS_EMPRESA").toInt(); };
    c.variosDocumentosComLeitor = [dialogo] {
        TF_eDocNFeCancelamento* d = dialogo();
        return d && d->vVariosDocumentosComLeitor;
    };
    c.mostrarDialogo = [dialogo](const QString& tipo) {
        TF_eDocNFeCancelamento* d = dialogo();
        if (!d)
            return;
        // Emptied before each showing, so a justification typed for one note does not carry over
        // to the next.
        d->MemoJustificativaCancelamento->clear();
        d->validaReimpressao(tipo);
        d->ShowModal();
    };
    c.dados = &dadosCancelamentoNFe;
    return c;
}

void TF_eDoc_Base::cancelarFacade()
{
    struct Reabilita {
        TF_eDoc_Base& form;
        ~Reabilita() { form.habilitarBotoes(true, false); }
    } reabilita{*this};
    // True means the command was dealt with as MDF-e, so the other kinds are not tried.
    if (cancelarMDFeDaAba())
        return;
    if (abaCTeVisivel()) {
        cancelarCTeFacade();
        return;
    }
    db::Query* selecao = nullptr;
    try {
        selecao = selecionarNFe();
        verificaSelecaoCancelamento(*selecao);
    } catch (const Abort&) {
        // An abort from the check leaves before the dialog is made.
        return;
    }
    if (!ui::dialogs().ask(QStringLiteral("Deseja realmente Cancelar esta(s) NFe(s)?")))
        return;
    selecao->first();
    std::shared_ptr<void> dialogo = abreDialogoCancelamentoNFe(*selecao);
    try {
        // released before a failure is logged
        std::shared_ptr<void> libera = std::move(dialogo);
        limparLog();
        dadosCancelamentoNFe.justificativa.clear();
        dadosCancelamentoNFe.cancelamento_nota = false;
        habilitarBotoes(false, false);
        gerenciaCancelamento(*selecao);
        // Reached only when the cancellation returned normally; an exception there skips the
        // monitoring step.
        if (utilizaSistemaMonitoramento)
            acompanhamentosGerenciador().cancelarViagemMonitoramentoRomaneios();
        // The flag was set to false above, so true means it was set during this run. The dialog is
        // released before the group is shown.
        const bool confirmado = dadosCancelamentoNFe.cancelamento_nota;
        libera.reset();
        if (confirmado && mostraGrupoCancelamento())
            GroupCancelamento->setVisible(true);
    } catch (const Abort&) {
    } catch (const std::exception& e) {
        exibirLog(QString(), Qt::red);
        exibirLog(exceptionMessage(e), Qt::red);
        reselecionarNFe(*selecao);
    }
}

void TF_eDoc_Base::verificaSelecaoCancelamento(db::Query& query)
{
    query.first();
    vTipoReimpressao = cancelamentoNFe().verificaSelecaoCancelamento(query);
}

void TF_eDoc_Base::gerenciaCancelamento(db::Query& query)
{
    reabreParametrosVendas();
    // The check has already used this query, so the walk is put back on the first row.
    query.first();
    cancelamentoNFe().gerenciaCancelamento(query, vTipoReimpressao);
    reselecionarNFe(query);
}

void TF_eDoc_Base::cancelarNFe(double id_nota_fiscal) { cancelamentoNFe().cancelarNFe(id_nota_fiscal, Q_NFeSelecionada.get()); }

} // namespace kavro::edoc
