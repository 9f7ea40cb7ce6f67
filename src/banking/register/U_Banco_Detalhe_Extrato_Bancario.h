#pragma once
// TF_Banco_Detalhe_Extrato_Bancario: a statement text of a bank and the bank histories it stands
// for ("Banco Extrato Bancário"), bound to the bank detail's mapping list. Each history field checks,
// on leaving it with text, that the history exists and is of its species (credit or debit), and
// shows its description; an empty field clears the description.
#include "framework/forms/C_DetailGrid2.h"

#include "banking/register/RegrasExtrato.h"

#include <memory>

class QToolButton;

namespace Ui {
class TF_Banco_Detalhe_Extrato_Bancario;
}

namespace kavro::db {
class DataSource;
}

namespace kavro::framework {
class TDBCheckBox;
class TDBEdit;
class TDBRadioGroup;
class TDBText;
} // namespace kavro::framework

namespace kavro::banking::cadastro {

class TF_Banco_Detalhe_Extrato_Bancario : public framework::TF_DetailGrid2 {
    Q_OBJECT

public:
    TF_Banco_Detalhe_Extrato_Bancario(db::DataSource* extrato, QWidget* parent = nullptr);
    ~TF_Banco_Detalhe_Extrato_Bancario() override;

    framework::TDBEdit* DBEdit_Descricao = nullptr;
    framework::TDBEdit* DBEdit_Credito = nullptr;
    QToolButton* B_Pesquisa_Credito = nullptr;
    framework::TDBText* DBText_Credito = nullptr;
    framework::TDBEdit* DBEdit_Debito = nullptr;
    QToolButton* B_Pesquisa_Debito = nullptr;
    framework::TDBText* DBText_Debito = nullptr;
    framework::TDBCheckBox* DBCheckBox_Atualiza = nullptr;
    framework::TDBRadioGroup* DBRadioGroup_Forma = nullptr;

    void FormKeyPress(QObject* Sender, QChar& key) override;

    void DBEdit_CreditoExit(QObject* Sender);
    void DBEdit_DebitoExit(QObject* Sender);
    void B_Pesquisa_CreditoClick(QObject* Sender);
    void B_Pesquisa_DebitoClick(QObject* Sender);

private:
    void saiHistorico(NaturezaHistorico natureza);
    void pesquisaHistorico(NaturezaHistorico natureza);

    std::unique_ptr<Ui::TF_Banco_Detalhe_Extrato_Bancario> ui_;
    db::DataSource* extrato_;
};

extern TF_Banco_Detalhe_Extrato_Bancario* F_Banco_Detalhe_Extrato_Bancario;

} // namespace kavro::banking::cadastro
