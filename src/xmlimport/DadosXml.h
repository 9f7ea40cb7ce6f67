#pragma once
// The XML source dialog of the supplier XML import ("Dados XML"), as the inbound-invoice workspace
// reaches it: created hidden with the browse form as owner, released with it.
#include <QPointer>
#include <functional>

class QDialog;
class QWidget;

namespace kavro::xmlimport {

// The dialog the workspace created last (its global form reference); null once released.
extern QPointer<QDialog> F_Dados_XML_Novo;

// Creates the dialog hidden, owned by `owner`, into F_Dados_XML_Novo.
QDialog* criaDadosXml(QWidget* owner);
// Releases the dialog (when it is still there) and clears F_Dados_XML_Novo.
void liberaDadosXml();

using FabricaDadosXml = std::function<QDialog*(QWidget* owner)>;
// Installs the dialog the workspace creates; an empty factory restores the stand-in.
void instalaFabricaDadosXml(FabricaDadosXml fabrica);

} // namespace kavro::xmlimport
