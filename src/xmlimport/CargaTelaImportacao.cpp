#include "xmlimport/CargaTelaImportacao.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/MotorImportacaoXml.h"

#include <QDialog>
#include <QLabel>
#include <QMetaObject>

namespace kavro::xmlimport {

bool carregaTelaImportacao(QDialog& form, const std::function<void()>& carrega, const std::function<void()>& aplica)
{
    try {
        carrega();
    } catch (const Abort&) {
        aplica();
        return false;
    } catch (const Error& e) {
        aplica();
        ui::dialogs().error(e.message());
        QMetaObject::invokeMethod(&form, [&form] { form.done(QDialog::Rejected); }, Qt::QueuedConnection);
        return false;
    }
    aplica();
    return true;
}

void mostraProgressoNoPainel(MotorImportacaoXml& motor, QLabel* painel)
{
    const QString textoOriginal = painel->text();
    motor.progresso = [painel, textoOriginal](const QString& etapa, int item, int total) {
        if (item >= total) {
            painel->setText(textoOriginal);
            painel->setVisible(false);
        } else {
            painel->setText(QStringLiteral("Aguarde, %1: %2 de %3").arg(etapa).arg(item).arg(total));
            painel->setVisible(true);
        }
        painel->repaint();
    };
}

} // namespace kavro::xmlimport
