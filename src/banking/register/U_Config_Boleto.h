#pragma once
// TF_Config_Boleto: a field line of a bar-code layout type ("Detalhes Pagamento Eletrônico"), bound to
// the type dialog's lines. Its field name must be a column of the payment-modality row: checked on
// leaving the field and before the line is posted; the search lists those columns.
#include "framework/forms/C_DetailGrid2.h"

#include <memory>

class QToolButton;

namespace Ui {
class TF_Config_Boleto;
}

namespace kavro::db {
class DataSource;
}

namespace kavro::framework {
class TcxDBSpinEdit;
class TDBEdit;
class TDBRadioGroup;
} // namespace kavro::framework

namespace kavro::banking::cadastro {

class TF_Config_Boleto : public framework::TF_DetailGrid2 {
    Q_OBJECT

public:
    TF_Config_Boleto(db::DataSource* linhas, QWidget* parent = nullptr);
    ~TF_Config_Boleto() override;

    framework::TcxDBSpinEdit* DBEdit_Ordem = nullptr;
    framework::TDBEdit* DBEdit_Campo = nullptr;
    QToolButton* B_Pesquisa_Campo = nullptr;
    framework::TDBEdit* DBEdit_Descricao = nullptr;
    framework::TcxDBSpinEdit* DBEdit_Posicao = nullptr;
    framework::TcxDBSpinEdit* DBEdit_Tamanho = nullptr;
    framework::TDBRadioGroup* DBRadioGroup_Tipo = nullptr;

    // Leaving "Campo" with text: a name that is no column is reported (the focus stays free); a valid
    // name of a new line fills an empty description.
    void DBEdit_CampoExit(QObject* Sender);
    // The search of "Campo": the columns of the payment-modality row.
    void B_Pesquisa_CampoClick(QObject* Sender);

private:
    std::unique_ptr<Ui::TF_Config_Boleto> ui_;
    db::DataSource* linhas_;
};

extern TF_Config_Boleto* F_Config_Boleto;

} // namespace kavro::banking::cadastro
