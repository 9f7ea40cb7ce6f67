// TF_eDoc_Nativo: the MDF-e tab's branches of the manager's facades through the component: send,
// resolve, cancel, close (FluxoMDFe's over rotaMDFe()), mode, status, the driver. The tab itself is the
// frame's (U_eDoc_MDFe_Aba.cpp); the checks live in EnvioMDFe and OperacoesMDFe.
#include "edoc/gerenciador/nativo/U_eDoc_Nativo.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "core/U_KAVRO_Sessao.h"
#include "core/U_KAVRO_Sistema.h"
#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "edoc/motor/fluxos/FluxoMDFe.h"
#include "edoc/gerenciador/dialogos/U_eDocNFeCancelamento.h"
#include "edoc/gerenciador/dialogos/U_eDocObservacao.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/ScopeExit.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace kavro::edoc {

void TF_eDoc_Nativo::btnInserirCondutorClick()
{
    // The selection comes before the search, so with nothing selected the Abort leaves before the
    // employee search opens.
    db::Query* selecao = selecionarMDFe();
    const QVariant codigo = pesquisarCondutor();
    if (codigo.isNull())
        return;
    // A named local because operacoesMDFe takes it by non-const reference, to which a temporary
    // cannot bind; it also stays alive for the whole insertion.
    EnvioMDFe envio = envioMDFe();
    operacoesMDFe(envio).inserirCondutorMDFe(codigo, *selecao);
}

// Each step leans on the one before: the list must have a row to give the company, the component
// is made for that company, and the mode box and the status consult read that component. The modal
// show comes last because it returns only when the form closes.
void TF_eDoc_Nativo::abrirGerenciadorMDFe()
{
    mostraSomenteAbaMDFe();
    if (!reabreListaMDFe()) {
        ui::dialogs().warning(QStringLiteral("Nenhum documento eletrônico (Próprio) a ser gerenciado"));
        return;
    }
    spdMDFe = criarSpdMDFe(Q_MDFe->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger());
    VerificaVencimentoCertificado(QStringLiteral("mdfe"));
    preparaCaixaStatusMDFe();
    consultarStatusServicoMDFe();
    // Only a configured component in production shows "Produção"; a missing component reads as
    // "Homologação" too.
    lblAmbiente->setText(spdMDFe && spdMDFe->Ambiente() == akProducao ? QStringLiteral("Produção") : QStringLiteral("Homologação"));
    exibeModal();
}

// Needs a current row in Q_MDFe, whose company decides the parameters; both callers test the list
// for emptiness first.
void TF_eDoc_Nativo::preparaCaixaStatusMDFe()
{
    reabreParametrosEmpresa(Q_MDFe->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
    carregarMotivosContingencia(Q_Parametros->isEmpty() ? QString() : Q_Parametros->fieldByName(QStringLiteral("edoc_motivos_contingencia")).asString());
    carregarModosMDFe();
    // Entry 0 is the normal mode for formaEmissaoMDFe, which takes only entry 1 as contingency.
    comboModo->setCurrentIndex(0);
    // The reason group follows the component's mode and not the entry just chosen in the box;
    // without a component it stays hidden.
    GroupBoxMotivoContingencia->setVisible(spdMDFe && spdMDFe->ModoOperacao() != moNormal);
}

void TF_eDoc_Nativo::configurarAbaMDFe()
{
    // Closed and opened again so that the query runs anew and shows manifests changed since the
    // tab was last chosen.
    Q_MDFe->close();
    Q_MDFe->open();
    botoesAbaMDFe();
    if (!Q_MDFe->isEmpty())
        preparaCaixaStatusMDFe();
}

// The text is compared in capitals: "Normal" becomes "NORMAL", sets moNormal, empties the reason
// and hides its group, while "CONTINGENCIA" sets moContingencia and shows it. Any other text
// leaves the mode as it was, and the message then tells the mode the component is really in.
void TF_eDoc_Nativo::alterarModoMDFe(const QString& modo)
{
    try {
        // Thrown inside the try so that a missing component ends in the error box below and does
        // not reach the caller.
        if (!spdMDFe)
            throw Error(QStringLiteral("O componente de MDF-e não está configurado."));
        const QString m = modo.toUpper();
        if (m == QLatin1String("NORMAL")) {
            spdMDFe->SetModoOperacao(moNormal);
            ComboBoxMotivoContingencia->setCurrentIndex(-1);
        } else if (m == QLatin1String("CONTINGENCIA")) {
            spdMDFe->SetModoOperacao(moContingencia);
        }
        GroupBoxMotivoContingencia->setVisible(spdMDFe->ModoOperacao() != moNormal);
        if (spdMDFe->ModoOperacao() != moNormal)
            ui::dialogs().information(QStringLiteral("Modo de Emissão alterado com sucesso para Contingência ") + modo
                                      + QStringLiteral("\rInforme o Motivo da Contingência."));
        else
            ui::dialogs().information(QStringLiteral("Modo de Emissão alterado com sucesso para Normal"));
    } catch (const Abort&) {
        // Caught ahead of std::exception so that an Abort goes on silently and opens no error box.
        throw;
    } catch (const std::exception& e) {
        ui::dialogs().error(QStringLiteral("Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!\r") + exceptionMessage(e));
    }
}

void TF_eDoc_Nativo::atualizarStatusMDFe()
{
    try {
        // A disabled button means a consult has already been started, so a second request leaves
        // without asking the server again.
        if (!btnAtualizaStatus->isEnabled())
            return;
        btnAtualizaStatus->setEnabled(false);
        exibirLog(QStringLiteral("Consultando Status do Serviço..."), Qt::black);
        consultarStatusServicoMDFe();
        // The comparison includes the last day: a certificate expiring on the 10th still starts
        // the timer on the 10th and no longer on the 11th. The day is the server's, so a wrong
        // workstation clock does not matter.
        if (spdMDFe && core::dataServidor().date() <= spdMDFe->GetVencimentoCertificado())
            TimerAtualizaStatus->start();
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        // Passed on as an Error with the readable message, which atualizarStatusFacade writes to
        // the log in red.
        throw Error(exceptionMessage(e));
    }
}

void TF_eDoc_Nativo::imprimirMDFeDaAba()
{
    EnvioMDFe envio = envioMDFe();
    try {
        // The selection is made inside the try because it is what raises the Abort for an empty
        // one. Printing failures of other kinds pass on to imprimeFacade's caller.
        operacoesMDFe(envio).imprimirMDFe(*selecionarMDFe(), FNomeImpressora);
    } catch (const Abort&) {
        // the empty selection's warning was shown
    }
}

// The context holds the component's pointer as it is now and callbacks that capture the form. An
// object made before spdMDFe is replaced would keep the old pointer, so each operation makes its
// own and drops it at the end.
EnvioMDFe TF_eDoc_Nativo::envioMDFe()
{
    ContextoEnvioMDFe c;
    c.spdMDFe = spdMDFe.get();
    c.log = progresso();
    c.limparLog = [this] { limparLog(); };
    c.formaEmissao = [this] { return formaEmissaoMDFe(); };
    c.validaException = [this](const QString& r) { validaException(r); };
    c.reselecionar = [this](db::Query& s) { reselecionarMDFe(s); };
    // Makes its own pair of objects when the mailing is due, since the local context is moved into
    // the returned object. Calling envioMDFe again does not recurse: building the context only
    // stores this lambda.
    c.email = [this](db::Query& s) {
        EnvioMDFe envio = envioMDFe();
        OperacoesMDFe op = operacoesMDFe(envio);
        op.verificaSelecaoReenviarEmailMDFe(s, true);
        op.gerenciaReenvioEmailsMDFe(s, true);
    };
    return EnvioMDFe(std::move(c));
}

// Leaves atualizarStatus empty, so the frame refreshes no status before a run with this manager.
TF_eDoc_Base::PassosMDFeGerenciador TF_eDoc_Nativo::passosMDFeGerenciador()
{
    PassosMDFeGerenciador p;
    p.aposEnvio = [this](db::Query& selecao) {
        // The selection goes through this step before the mail check and the mailing read it, as
        // the send has just changed the manifests.
        abrirMDFeSelecionado(selecao);
        EnvioMDFe envio = envioMDFe();
        OperacoesMDFe op = operacoesMDFe(envio);
        op.verificaSelecaoReenviarEmailMDFe(selecao, true);
        op.gerenciaReenvioEmailsMDFe(selecao, true);
    };
    p.ordemDaGrade = true;
    return p;
}

// The caller owns `envio` and must keep it alive while the returned object is used; the methods
// here declare both as locals, `envio` first, so it is destroyed last.
OperacoesMDFe TF_eDoc_Nativo::operacoesMDFe(EnvioMDFe& envio)
{
    ContextoOperacoesMDFe c;
    c.spdMDFe = spdMDFe.get();
    c.log = progresso();
    c.limparLog = [this] { limparLog(); };
    c.validaException = [this](const QString& r) { validaException(r); };
    // The address of the form's own member, so the operations work on the connection the form
    // holds and not on a copy.
    c.conexao = &servico;
    c.pastaTemporaria = QDir::tempPath();
    c.abreArquivo = [](const QString& arquivo) { return core::abreArquivo(arquivo); };
    c.habilitarBotoes = [this] { habilitarBotoes(true, true); };
    return OperacoesMDFe(std::move(c), envio);
}

// The result tells whether the tab was the visible one, not whether the send succeeded: false lets
// the calling facade go on to its other document kinds.
bool TF_eDoc_Nativo::enviarMDFeDaAba()
{
    if (!abaMDFeVisivel())
        return false;
    db::Query* selecao = selecionarMDFe();
    enviarMDFe(*selecao);
    return true;
}

bool TF_eDoc_Nativo::resolverMDFeDaAba()
{
    if (!abaMDFeVisivel())
        return false;
    resolverSelecaoMDFe(*selecionarMDFe());
    return true;
}

// True also covers a refused check, a "no" to the question, a dismissed dialog and a logged
// failure: the action belonged to this tab and must not fall through to the NF-e cancellation.
// Only a tab that is not visible gives false.
bool TF_eDoc_Nativo::cancelarMDFeDaAba()
{
    if (!abaMDFeVisivel())
        return false;
    db::Query* selecao = selecionarMDFe();
    EnvioMDFe envio = envioMDFe();
    OperacoesMDFe op = operacoesMDFe(envio);
    // Covers the check alone. An Abort from the empty selection above is not caught here and goes
    // to the caller.
    try {
        op.verificaSelecaoCancelamentoMDFe(*selecao);
    } catch (const Abort&) {
        return true;
    }
    if (!ui::dialogs().ask(QStringLiteral("Deseja realmente Cancelar esta(s) MDFe(s)?")))
        return true;
    // the dialog's per-invoice panels (reader items, transfers) have no manifest rows to read
    F_eDocNFeCancelamento = new TF_eDocNFeCancelamento(QApplication::activeWindow() ? QApplication::activeWindow() : this, nullptr,
                                                       Q_ParametrosVendas.get(), false,
                                                       [this](QObject* sender) { InformacoesDoCancelamento(sender); });
    // Releases the dialog on every way out below, including the return for an unconfirmed one; the
    // reference is tested first because the dialog may already be gone.
    db::ScopeExit libera{[this] {
        if (F_eDocNFeCancelamento)
            F_eDocNFeCancelamento->Release();
    }};
    limparLog();
    // The dialog answers through this shared record, so the last answer is wiped before it opens.
    // A cancelamento_nota left true by an earlier cancellation would pass the test after ShowModal
    // and cancel manifests the user never confirmed.
    dadosCancelamentoNFe.justificativa.clear();
    dadosCancelamentoNFe.cancelamento_nota = false;
    habilitarBotoes(false, false);
    try {
        F_eDocNFeCancelamento->MemoJustificativaCancelamento->clear();
        F_eDocNFeCancelamento->validaReimpressao(vTipoReimpressao);
        F_eDocNFeCancelamento->ShowModal();
        if (!dadosCancelamentoNFe.cancelamento_nota)
            return true;
        // The road is asked for only after the confirmation. With none installed rotaMDFe throws,
        // and the handler below logs the message in red.
        const std::unique_ptr<IRotaMDFe> rota = rotaMDFe();
        FluxoMDFe(*rota, progresso()).cancelarSelecao(*selecao, dadosCancelamentoNFe.justificativa);
        reselecionarMDFe(*selecao);
    } catch (const Abort&) {
    } catch (const std::exception& e) {
        // A failure can come after some manifests were already cancelled, so the list is reloaded
        // and marked again here too, before the message is written.
        reselecionarMDFe(*selecao);
        exibirLog(QString(), Qt::red);
        exibirLog(exceptionMessage(e), Qt::red);
    }
    return true;
}

} // namespace kavro::edoc
