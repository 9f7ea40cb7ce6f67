#include "xmlimport/U_Dados_XML_Novo.h"

#include "xmlimport/DadosXml.h"

#include "ui_U_Dados_XML_Novo.h"

namespace kavro::xmlimport {

QPointer<QDialog> F_Dados_XML_Novo;

namespace {
FabricaDadosXml& fabrica()
{
    static FabricaDadosXml f;
    return f;
}
} // namespace

TF_Dados_XML_Novo::TF_Dados_XML_Novo(QWidget* parent)
    : FramedForm(framework::FrameGeneration::Second, parent), ui_(std::make_unique<Ui::TF_Dados_XML_Novo>())
{
    setObjectName(QStringLiteral("F_Dados_XML_Novo"));
    setWindowTitle(QStringLiteral("Dados XML"));
    ui_->setupUi(clientArea());
}

TF_Dados_XML_Novo::~TF_Dados_XML_Novo() = default;

QDialog* criaDadosXml(QWidget* owner)
{
    QDialog* dialog = fabrica() ? fabrica()(owner) : framework::makeForm<TF_Dados_XML_Novo>(owner);
    dialog->hide();
    F_Dados_XML_Novo = dialog;
    return dialog;
}

void liberaDadosXml()
{
    QDialog* dialog = F_Dados_XML_Novo.data();
    F_Dados_XML_Novo = nullptr;
    if (auto* form = qobject_cast<framework::FramedForm*>(dialog))
        form->Free();
    else
        delete dialog;
}

void instalaFabricaDadosXml(FabricaDadosXml f) { fabrica() = std::move(f); }

} // namespace kavro::xmlimport
