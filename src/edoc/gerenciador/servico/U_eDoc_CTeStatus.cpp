// TF_eDoc: the CT-e status box and emission mode through the fiscal-document service ("Atualiza" and
// the mode box on the CT-e and trip tabs).
#include "edoc/gerenciador/servico/U_eDoc.h"

#include "edoc/rotas/servico/EnvioCTeServico.h"
#include "edoc/motor/ModoEmissaoEdoc.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace kavro::edoc {

// Reads the service's status and emission mode into the form, and sends a mode change the other
// way. consultaStatusServico is the common road: it takes a path and a reader, so the CT-e and the
// MDF-e differ only in those two. The enabled state of btnAtualizaStatus is its gate, and
// TimerAtualizaStatus starts after a good read.
void TF_eDoc::atualizarStatusCTe()
{
    consultaStatusServico(QStringLiteral("/ManagerAPIWeb/cte/status"), [this](const QString& resposta) { lerStatusCTe(resposta); });
}

void TF_eDoc::consultaStatusServico(const QString& caminho, const std::function<void(const QString& resposta)>& ler)
{
    // A disabled button means that the call returns silently: nothing is asked and the labels keep
    // their old values.
    if (!btnAtualizaStatus->isEnabled())
        return;
    try {
        btnAtualizaStatus->setEnabled(false);
        exibirLog(QStringLiteral("Consultando Status do Serviço..."), Qt::black);
        const QString resposta = servico.get(caminho);
        // an expired certificate: the notice, and "Atualiza" stays off
        if (verificaCertificadoVencido(resposta))
            return;
        validaException(resposta);
        ler(resposta);
        // The log is cleared only after the reader has finished, so a failed query leaves its
        // progress lines on view.
        limparLog();
        TimerAtualizaStatus->start();
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(exceptionMessage(e));
    }
}

void TF_eDoc::lerStatusCTe(const QString& resposta)
{
    const StatusCTeServico s = edoc::lerStatusCTe(resposta);
    lblAmbiente->setText(s.ambiente);
    // A missing index, or one beyond the box, keeps the present choice. With two entries, 1 is
    // accepted and 2 is ignored.
    if (s.indiceModo && *s.indiceModo < comboModo->count())
        comboModo->setCurrentIndex(*s.indiceModo);
    // The box is read back rather than the reply, so the group matches the mode shown even when
    // the index was ignored.
    GroupBoxMotivoContingencia->setVisible(comboModo->currentIndex() == 1);
    lblScan->setText(s.scan);
    lblSefaz->setText(s.sefaz);
}

void TF_eDoc::alterarModoCTe(const QString& modo)
{
    try {
        limparLog();
        exibirLog(QStringLiteral("Solicitando alteração de modo ..."), Qt::black);
        // The service gets the mode without hyphens, "FS-DA" as "FSDA". The removal works on a
        // copy, because the comparison and the messages below need the original text.
        const QString resposta =
            servico.get(QStringLiteral("/ManagerAPIWeb/cte/modo?Modo=") + codificaValorServico(QString(modo).remove(QLatin1Char('-')).trimmed()));
        exibirLog(QStringLiteral("recuperando retorno ..."), Qt::black);
        validaException(resposta);
        validarModo(resposta);
        if (comboModo->currentIndex() != 1)
            atualizarStatusCTe();
        const bool fsda = modo == QLatin1String("FS-DA");
        GroupBoxMotivoContingencia->setVisible(fsda);
        ui::dialogs().information(fsda ? mensagemModoAlterado(true, modo) : QStringLiteral("Modo de Emissão alterado com sucesso para ") + modo);
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        ui::dialogs().error(QStringLiteral("Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!\r")
                            + exceptionMessage(e));
    }
}

} // namespace kavro::edoc
