/*
 * Runs a form's load and apply steps, turning the exceptions of the load into a true or false
 * result, and routes the engine's progress to a label.
 */
#include "xmlimport/CargaTelaImportacao.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/MotorImportacaoXml.h"

#include <QDialog>
#include <QLabel>
#include <QMetaObject>

namespace kavro::xmlimport {

namespace {

// FormShow is still running: the form closes once events are handled.
void rejeitaAoVoltar(QDialog& form)
{
    // The form is the call's context object, so the queued call is dropped if the form is
    // destroyed first.
    QMetaObject::invokeMethod(&form, [&form] { form.done(QDialog::Rejected); }, Qt::QueuedConnection);
}

} // namespace

bool carregaTelaImportacao(QDialog& form, const std::function<void()>& carrega, const std::function<void()>& aplica)
{
    try {
        carrega();
    } catch (const ImportacaoRecusada&) {
        aplica();
        rejeitaAoVoltar(form);
        return false;
    } catch (const Abort&) {
        aplica();
        return false;
    } catch (const Error& e) {
        aplica();
        ui::dialogs().error(e.message());
        rejeitaAoVoltar(form);
        return false;
    }
    aplica();
    return true;
}

void mostraProgressoNoPainel(MotorImportacaoXml& motor, QLabel* painel)
{
    // The label's text is taken now, so this must run while it still shows its own text. The
    // callback keeps the bare pointer, so the label must outlive its use.
    const QString textoOriginal = painel->text();
    motor.progresso = [painel, textoOriginal](const QString& etapa, int item, int total) {
        if (item >= total) {
            painel->setText(textoOriginal);
            painel->setVisible(false);
        } else {
            painel->setText(QStringLiteral("Aguarde, %1: %2 de %3").arg(etapa).arg(item).arg(total));
            painel->setVisible(true);
        }
        // Repainting at once shows the step without waiting for the event loop.
        painel->repaint();
    };
}

} // namespace kavro::xmlimport
