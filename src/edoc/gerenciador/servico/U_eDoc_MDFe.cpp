// TF_eDoc: the MDF-e tab through the fiscal-document service: the entry operation, the page's set-up,
// the status and the mode, the send and the resolve. The rules are EnvioMDFeServico's; here the form
// reads its controls and hands the road its context.
#include "edoc/gerenciador/servico/U_eDoc.h"

#include "edoc/motor/fluxos/CancelamentoNFe.h"
#include "edoc/motor/ControleEnvioEdoc.h"
#include "edoc/rotas/componente/EnvioMDFe.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace kavro::edoc {

// Runs the MDF-e tab: it loads the list, the issuer's settings, the contingency reasons and the
// modes, and reads or changes the mode at the service. gerenciarMDFe opens the manager on this tab
// alone, while configurarAbaMDFe refreshes it inside an open manager. Both take the issuer from
// the current row of Q_MDFe, so the list must be open and not empty by then. Status queries share
// the button gate and the timer of consultaStatusServico with the CT-e.
void TF_eDoc::ligaMDFeServico()
{
    ligaRolagemMDFe();
}

EnvioMDFeServico TF_eDoc::envioMDFeServico()
{
    // The context holds a pointer to the form's service and callbacks that capture the form, so
    // the road built from it must not outlive the form. The emission form and the numbering are
    // functions, to be read when the road asks and not now.
    ContextoEnvioMDFeServico c;
    c.servico = &servico;
    c.log = progresso();
    c.limparLog = [this] { limparLog(); };
    c.formaEmissao = [this] { return formaEmissaoMDFe(); };
    c.numeracaoAutomatica = [this] { return numeracaoAutomaticaManager(QStringLiteral("MDFE")); };
    c.atualizarStatus = [this] { atualizarStatusMDFe(); };
    c.reselecionar = [this](db::Query& s) { reselecionarMDFe(s); };
    c.registraRetorno = [this](const QString& texto) { Registra_Log_Retorno(QStringLiteral("F_eDoc"), QStringLiteral("insert"), texto); };
    return EnvioMDFeServico(std::move(c));
}


// --- The tab

void TF_eDoc::gerenciarMDFe()
{
    mostraSomenteAbaMDFe();
    btnInserirCondutor->setVisible(false);
    // An empty list ends here with the warning, before exibeModal, so the manager is not shown.
    if (!reabreListaMDFe()) {
        ui::dialogs().warning(QStringLiteral("Nenhum documento eletrônico (Próprio) a ser gerenciado"));
        return;
    }
    setarParametrosEDoc(Q_MDFe->fieldByName(QStringLiteral("EMITENTE_CNPJ")).value());
    VerificaVencimentoCertificado(QStringLiteral("mdfe"));
    carregarMotivosContingencia(motivosContingenciaEmpresa());
    carregarModosMDFe();
    // Comes last so that the issuer's settings, reasons and modes are in place when the form
    // appears.
    exibeModal();
}

void TF_eDoc::configurarAbaMDFe()
{
    // Closing and opening runs the query again, so the tab shows the present rows and the issuer
    // below comes from the first of them.
    Q_MDFe->close();
    Q_MDFe->open();
    botoesAbaMDFe();
    btnInserirCondutor->setVisible(false);
    // The buttons are already set at this point; without rows, the settings, modes and status of
    // the previous tab stay.
    if (Q_MDFe->isEmpty())
        return;
    setarParametrosEDoc(Q_MDFe->fieldByName(QStringLiteral("EMITENTE_CNPJ")).value());
    carregarMotivosContingencia(motivosContingenciaEmpresa());
    carregarModosMDFe();
    try {
        // An unreachable service costs only a red line here: the tab keeps its list and modes. An
        // Abort still goes up.
        atualizarStatusMDFe();
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        exibirLog(exceptionMessage(e), Qt::red);
    }
}

// --- Status and mode

void TF_eDoc::atualizarStatusMDFe()
{
    // The reader runs only once the reply has passed the certificate check and validaException.
    consultaStatusServico(QStringLiteral("/ManagerAPIWeb/mdfe/status"), [this](const QString& resposta) {
        const StatusServicoMDFe status = lerStatusMDFe(resposta);
        lblAmbiente->setText(status.ambiente);
        // An index beyond the box is ignored and the present mode stays: with two entries, 2
        // changes nothing.
        if (status.indiceModo < comboModo->count())
            comboModo->setCurrentIndex(status.indiceModo);
        GroupBoxMotivoContingencia->setVisible(comboModo->currentIndex() == 1);
        lblSefaz->setText(status.sefaz);
    });
}

void TF_eDoc::alterarModoMDFe(const QString& modo)
{
    try {
        limparLog();
        exibirLog(QStringLiteral("Solicitando alteração de modo ..."), Qt::black);
        // The mode goes out as written apart from the URL encoding; unlike in alterarModoCTe,
        // hyphens are not removed.
        const QString resposta = servico.get(QStringLiteral("/ManagerAPIWeb/mdfe/modo?Modo=") + codificaValorServico(modo));
        exibirLog(QStringLiteral("recuperando retorno ..."), Qt::black);
        validaException(resposta);
        validarModo(resposta);
        // Letter case does not matter: "Normal" and "NORMAL" both hide the reason group. Any other
        // text counts as contingency.
        const bool contingencia = modo.toUpper() != QLatin1String("NORMAL");
        GroupBoxMotivoContingencia->setVisible(contingencia);
        ui::dialogs().information(contingencia ? QStringLiteral("Modo de Emissão alterado com sucesso para Contingência \rInforme o Motivo da Contingência.")
                                               : QStringLiteral("Modo de Emissão alterado com sucesso para Normal"));
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        ui::dialogs().error(QStringLiteral("Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!\r")
                            + exceptionMessage(e));
        // After a refused change the status is read again, so that the box can return to the mode
        // the service reports. A second failure is only logged, because the user has already seen
        // the first one in the dialog.
        try {
            atualizarStatusMDFe();
        } catch (const Abort&) {
            throw;
        } catch (const std::exception& falha) {
            exibirLog(exceptionMessage(falha), Qt::red);
        }
    }
}

// --- Send, resolve, consult

TF_eDoc_Base::PassosMDFeGerenciador TF_eDoc::passosMDFeGerenciador()
{
    PassosMDFeGerenciador p;
    p.atualizarStatus = [this] { atualizarStatusMDFe(); };
    return p;
}

// The road is built for this one call and dropped afterwards, so it carries no state from one
// consultation to the next.
core::TRetornoManager TF_eDoc::consultarMDFe(const QString& chave, double id_mdfe) { return envioMDFeServico().consultarMDFe(chave, id_mdfe); }

bool TF_eDoc::existeMDFeAtivo(double id_cte, double id_nota_fiscal) const { return mdfeBloqueiaDocumento(id_cte, id_nota_fiscal); }

} // namespace kavro::edoc
