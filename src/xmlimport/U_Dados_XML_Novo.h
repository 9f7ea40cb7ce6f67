#pragma once
// TF_Dados_XML_Novo ("Dados XML"): the XML source dialog of the supplier XML import. Its choice of
// files, folders and the XML store comes with the import itself; for now it is an empty frame.
#include "framework/FramedForm.h"

#include <memory>

namespace Ui {
class TF_Dados_XML_Novo;
}

namespace kavro::xmlimport {

class TF_Dados_XML_Novo : public framework::FramedForm {
    Q_OBJECT

public:
    explicit TF_Dados_XML_Novo(QWidget* parent = nullptr);
    ~TF_Dados_XML_Novo() override;

private:
    std::unique_ptr<Ui::TF_Dados_XML_Novo> ui_;
};

} // namespace kavro::xmlimport
