#include "xmlimport/U_Dados_XML_Novo.h"

#include "ui_U_Dados_XML_Novo.h"

namespace kavro::xmlimport {

TF_Dados_XML_Novo::TF_Dados_XML_Novo(QWidget* parent)
    : FramedForm(framework::FrameGeneration::Second, parent), ui_(std::make_unique<Ui::TF_Dados_XML_Novo>())
{
    setObjectName(QStringLiteral("F_Dados_XML_Novo"));
    setWindowTitle(QStringLiteral("Dados XML"));
    ui_->setupUi(clientArea());
}

TF_Dados_XML_Novo::~TF_Dados_XML_Novo() = default;

} // namespace kavro::xmlimport
