#pragma once
// The XML source dialog of the supplier XML import ("Dados XML"), as the inbound-invoice workspace
// reaches it: created hidden with the browse form as owner, released with it. The plug-in installs
// the dialog's factory; a caller links nothing of the import itself.
#include "framework/widgets/FramedForm.h"

#include <QDialog>
#include <QPointer>
#include <QVariant>
#include <functional>

class QWidget;

namespace kavro::xmlimport {

// What the workspace and the second generation's save reach of the dialog.
class IDadosXml {
public:
    virtual ~IDadosXml() = default;
    // Prepares the dialog for a company and shows it modally; an incomplete configuration raises.
    virtual void ImportaXML(QObject* Sender, const QVariant& CodigoEmpresa) = 0;
    // Moves the CT-e file of the last folder import to its backup folder.
    virtual void moverXML() = 0;
};

using FabricaDadosXml = std::function<QDialog*(QWidget* owner)>;

// moverXML of the workspace's dialog; a dialog that is not the source dialog, or none, does nothing.
inline void moverXML(QDialog* dialogo)
{
    if (auto* dados = dynamic_cast<IDadosXml*>(dialogo))
        dados->moverXML();
}

// The factory in force (the plug-in installs the import's at load).
inline FabricaDadosXml& fabricaDadosXml()
{
    static FabricaDadosXml fabrica;
    return fabrica;
}

// Installs the dialog the workspace creates (an empty factory: none).
inline void instalaFabricaDadosXml(FabricaDadosXml fabrica) { fabricaDadosXml() = std::move(fabrica); }

// The dialog the workspace created last (its global form reference); null once released.
inline QPointer<QDialog>& F_Dados_XML_Novo()
{
    static QPointer<QDialog> dialogo;
    return dialogo;
}

// Creates the dialog hidden, owned by `owner`, into F_Dados_XML_Novo (none without a factory).
inline QDialog* criaDadosXml(QWidget* owner)
{
    QDialog* dialogo = fabricaDadosXml() ? fabricaDadosXml()(owner) : nullptr;
    if (dialogo)
        dialogo->hide();
    F_Dados_XML_Novo() = dialogo;
    return dialogo;
}

// Releases the dialog (when it is still there; a form runs its destroy handler) and clears
// F_Dados_XML_Novo.
inline void liberaDadosXml()
{
    QDialog* dialogo = F_Dados_XML_Novo().data();
    F_Dados_XML_Novo() = nullptr;
    if (auto* form = qobject_cast<framework::FramedForm*>(dialogo))
        form->Free();
    else
        delete dialogo;
}

// moverXML of the dialog the workspace created; nothing when there is none.
inline void moverXMLDadosXml()
{
    if (auto* dados = dynamic_cast<IDadosXml*>(F_Dados_XML_Novo().data()))
        dados->moverXML();
}

} // namespace kavro::xmlimport
