#pragma once
// The seven small dialogs of the cheque print positions of a bank. Each edits, on the current row of
// the bank browse's data source, the line and column of one printed item (the year and the due date
// with one more field); "Sair" first writes what is being typed into its field, then closes.
#include "framework/forms/C_Form.h"

#include <QString>

class QFormLayout;
class QLabel;

namespace kavro::db {
class DataSource;
class MemDataset;
} // namespace kavro::db

namespace kavro::framework {
class TcxDBSpinEdit;
class TDBEdit;
class TDBLookupComboBox;
} // namespace kavro::framework

namespace kavro::banking::cadastro {

class TF_Detalhe_Banco_Cheque : public framework::TF_Single_Form {
    Q_OBJECT

public:
    framework::TcxDBSpinEdit* DBEdit_Linha = nullptr;
    framework::TcxDBSpinEdit* DBEdit_Coluna = nullptr;

    void FormShow(QObject* Sender) override;
    void B_SairClick(QObject* Sender) override;

protected:
    TF_Detalhe_Banco_Cheque(db::DataSource* banco, const QString& objeto, const QString& titulo,
                            const QString& campoLinha, const QString& campoColuna, QWidget* parent);
    QFormLayout* campos() const { return campos_; }
    // Whether showing the dialog focuses the line editor.
    virtual bool focaLinha() const { return true; }

private:
    QFormLayout* campos_;
};

class TF_Detalhe_Banco_Cheque_Valores : public TF_Detalhe_Banco_Cheque {
    Q_OBJECT

public:
    explicit TF_Detalhe_Banco_Cheque_Valores(db::DataSource* banco, QWidget* parent = nullptr);
};

class TF_Detalhe_Banco_Cheque_Extenso : public TF_Detalhe_Banco_Cheque {
    Q_OBJECT

public:
    explicit TF_Detalhe_Banco_Cheque_Extenso(db::DataSource* banco, QWidget* parent = nullptr);
};

class TF_Detalhe_Banco_Cheque_Extenso2 : public TF_Detalhe_Banco_Cheque {
    Q_OBJECT

public:
    explicit TF_Detalhe_Banco_Cheque_Extenso2(db::DataSource* banco, QWidget* parent = nullptr);
};

class TF_Detalhe_Banco_Cheque_Nominal : public TF_Detalhe_Banco_Cheque {
    Q_OBJECT

public:
    explicit TF_Detalhe_Banco_Cheque_Nominal(db::DataSource* banco, QWidget* parent = nullptr);
};

class TF_Detalhe_Banco_Cheque_Data : public TF_Detalhe_Banco_Cheque {
    Q_OBJECT

public:
    explicit TF_Detalhe_Banco_Cheque_Data(db::DataSource* banco, QWidget* parent = nullptr);
};

class TF_Detalhe_Banco_Cheque_Ano : public TF_Detalhe_Banco_Cheque {
    Q_OBJECT

public:
    explicit TF_Detalhe_Banco_Cheque_Ano(db::DataSource* banco, QWidget* parent = nullptr);
    ~TF_Detalhe_Banco_Cheque_Ano() override;

    // "Qtd. Caracteres": 4 "4 - AAAA" or 2 "2 - AA".
    framework::TDBLookupComboBox* DBComboBox_Casas = nullptr;

private:
    db::MemDataset* casas_;
};

class TF_Detalhe_Banco_Cheque_Vencimento : public TF_Detalhe_Banco_Cheque {
    Q_OBJECT

public:
    explicit TF_Detalhe_Banco_Cheque_Vencimento(db::DataSource* banco, QWidget* parent = nullptr);

    framework::TDBEdit* DBEdit_Descricao = nullptr;

protected:
    bool focaLinha() const override { return false; }
};

} // namespace kavro::banking::cadastro
