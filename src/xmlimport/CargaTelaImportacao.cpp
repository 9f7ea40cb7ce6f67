#include "xmlimport/CargaTelaImportacao.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"

#include <QDialog>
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

} // namespace kavro::xmlimport
