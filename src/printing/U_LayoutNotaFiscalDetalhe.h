#pragma once
// TF_LayoutNotaFiscalDetalhe ("Detalhes Layout Nota Fiscal"): one layout row of the list's query,
// "Código" (display only) and "Descrição" (upper case), and "A&brir Arquivo", which saves a new or
// changed row first (the definition is written into a stored row) and opens the report designer on
// the layout's definition and data (IRelatoriosArmazenados.h); until a designer is registered it
// says "Designer de relatórios ainda não disponível.".
#include "framework/forms/C_DetailGrid5.h"
#include "framework/widgets/FramedForm.h"

#include <memory>

class QPushButton;

namespace Ui {
class TF_LayoutNotaFiscalDetalhe;
}

namespace kavro::db {
class DataSource;
}

namespace kavro::framework {
class TDBEdit;
class TDBText;
} // namespace kavro::framework

namespace kavro::printing {

class TF_LayoutNotaFiscalDetalhe : public framework::TF_DetailGrid5 {
    Q_OBJECT

public:
    TF_LayoutNotaFiscalDetalhe(db::DataSource* layout, QWidget* parent = nullptr);
    ~TF_LayoutNotaFiscalDetalhe() override;

    framework::TDBText* DBText1 = nullptr;     // ID_LAYOUT_NOTA_FISCAL
    framework::TDBEdit* DBEdit1 = nullptr;     // DESCRICAO
    QPushButton* btnAbrirArquivo = nullptr;

    void btnAbrirArquivoClick(QObject* Sender);

private:
    std::unique_ptr<Ui::TF_LayoutNotaFiscalDetalhe> ui_;
};

} // namespace kavro::printing
