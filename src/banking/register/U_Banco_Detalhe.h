#pragma once
// TF_Banco_Detalhe: the bank detail form ("Detalhes do Banco"). Its bank fields are bound to the
// browse's data source, so both forms work on one current bank row. Header: code, name, home page and
// the correspondent flag, locked while a slip homologation exists for the bank's accounts. Tabs:
// electronic payment, the cheque with its print-position dialogs, the bar-code layout types, the
// statement-history mapping and the financial products. The child lists save the bank first, so that
// their rows always refer to a stored bank.
#include "framework/forms/C_DetailGrid2.h"
#include "framework/widgets/FramedForm.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"

#include <memory>

class QAction;
class QFrame;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace Ui {
class TF_Banco_Detalhe;
}

namespace kavro::db {
class DatasetModel;
}

namespace kavro::framework {
class TcxDBSpinEdit;
class TDBCheckBox;
class TDBComboBox;
class TDBEdit;
class TDBGrid;
} // namespace kavro::framework

namespace kavro::banking::cadastro {

class ModeloDestaque;
class TF_Banco_Detalhe_Extrato_Bancario;
class TF_TipoCodBar;

class TF_Banco_Detalhe : public framework::TF_DetailGrid2 {
    Q_OBJECT

public:
    TF_Banco_Detalhe(db::DataSource* banco, QWidget* parent = nullptr);
    ~TF_Banco_Detalhe() override;

    // The bar-code types, statement mappings and financial products of the bank.
    db::Query Q_TipoCodBar{QStringLiteral("Data_Base"), this};
    db::UpdateSQL Upd_TipoCodBar{this};
    db::DataSource DS_TipoCodBar{&Q_TipoCodBar, this};
    db::Query Q_Extrato_Bancario{QStringLiteral("Data_Base"), this};
    db::UpdateSQL Upd_Extrato_Bancario{this};
    db::DataSource DS_Extrato_Bancario{&Q_Extrato_Bancario, this};
    db::Query Q_Produto_Financeiro{QStringLiteral("Data_Base"), this};
    db::UpdateSQL Upd_Produto_Financeiro{this};
    db::DataSource DS_Produto_Financeiro{&Q_Produto_Financeiro, this};

    // Header
    framework::TDBEdit* DBEdit_Codigo = nullptr;
    framework::TDBEdit* DBEdit_Nome = nullptr;
    framework::TDBEdit* DBEdit_HomePage = nullptr;
    framework::TDBCheckBox* DBCheckBox_Correspondente = nullptr;
    QTabWidget* PageControl1 = nullptr;
    // "Pagamento Eletrônico"
    framework::TDBEdit* DBEdit_Remessa = nullptr;
    framework::TDBEdit* DBEdit_Retorno = nullptr;
    framework::TDBComboBox* DBComboBox_Leiaute = nullptr;
    framework::TDBEdit* DBEdit_Ispb = nullptr;
    framework::TDBEdit* DBEdit_VersaoLayout = nullptr;
    framework::TDBEdit* DBEdit_Densidade = nullptr;
    framework::TcxDBSpinEdit* DBEdit_NumeroInicial = nullptr;
    // "Cheque"
    framework::TcxDBSpinEdit* DBEdit_QuantidadeLinhas = nullptr;
    framework::TcxDBSpinEdit* DBEdit_Largura = nullptr;
    framework::TDBEdit* DBEdit_DigitoImpressora = nullptr;
    framework::TcxDBSpinEdit* DBEdit_QuantidadeCheques = nullptr;
    QPushButton* b_valor = nullptr;
    QPushButton* b_extenso1 = nullptr;
    QPushButton* b_extenso2 = nullptr;
    QPushButton* b_nominal = nullptr;
    QPushButton* b_cidade = nullptr;
    QPushButton* b_ano = nullptr;
    QPushButton* btVencimento = nullptr;
    // "Tipos de Códigos de Barra"
    framework::TDBGrid* DBGrid_TipoCodBar = nullptr;
    QToolButton* B_Adiciona_TipoCodBar = nullptr;
    QToolButton* B_Modifica_TipoCodBar = nullptr;
    QToolButton* B_Exclui_TipoCodBar = nullptr;
    QToolButton* B_Copia_TipoCodBar = nullptr;
    QFrame* Shape_Padrao = nullptr;
    QMenu* PopupMenu_TipoCodBar = nullptr;
    QAction* Adiciona_TipoCodBar1 = nullptr;
    QAction* Modifica_TipoCodBar1 = nullptr;
    QAction* Exclui_TipoCodBar1 = nullptr;
    QAction* Copia_TipoCodBar1 = nullptr;
    // "Extrato Bancário"
    framework::TDBGrid* DBGrid_Extrato = nullptr;
    QToolButton* B_Adiciona_Extrato = nullptr;
    QToolButton* B_Modifica_Extrato = nullptr;
    QToolButton* B_Exclui_Extrato = nullptr;
    QMenu* PopupMenu_Extrato = nullptr;
    QAction* Adiciona_Extrato1 = nullptr;
    QAction* Modifica_Extrato1 = nullptr;
    QAction* Exclui_Extrato1 = nullptr;
    // "Produtos Financeiros"
    framework::TDBGrid* DBGrid_Produto = nullptr;
    QToolButton* B_Adiciona_Produto = nullptr;
    QToolButton* B_Exclui_Produto = nullptr;

    ModeloDestaque* modeloTipos() const { return modeloTipos_; }
    db::DatasetModel* modeloExtrato() const { return modeloExtrato_; }
    db::DatasetModel* modeloProdutos() const { return modeloProdutos_; }
    TF_TipoCodBar* tipoCodBar() const { return tipoCodBar_.get(); }
    TF_Banco_Detalhe_Extrato_Bancario* extratoBancario() const { return extrato_.get(); }

    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void FormDestroy(QObject* Sender) override;
    void FormKeyPress(QObject* Sender, QChar& key) override;

    // Header: the name and home page of the code just typed; whether the bank is locked.
    void DBEdit_CodigoExit(QObject* Sender);
    bool bancoBloqueado() const { return bloqueado_; }

    // The bank row stored before its child lists change: saved when it is being inserted or edited,
    // and put back into edit.
    void gravaBancoAntes();

    // Financial products.
    void B_Adiciona_ProdutoClick(QObject* Sender);
    void B_Exclui_ProdutoClick(QObject* Sender);

    // Cheque positions: each button shows its dialog modally.
    void b_valorClick(QObject* Sender);
    void b_extenso1Click(QObject* Sender);
    void b_extenso2Click(QObject* Sender);
    void b_nominalClick(QObject* Sender);
    void b_cidadeClick(QObject* Sender);
    void b_anoClick(QObject* Sender);
    void btVencimentoClick(QObject* Sender);

    // Bar-code layout types.
    void B_Adiciona_TipoCodBarClick(QObject* Sender);
    void B_Modifica_TipoCodBarClick(QObject* Sender);
    void B_Exclui_TipoCodBarClick(QObject* Sender);
    void B_Copia_TipoCodBarClick(QObject* Sender);

    // Statement-history mapping.
    void B_Adiciona_ExtratoClick(QObject* Sender);
    void B_Modifica_ExtratoClick(QObject* Sender);
    void B_Exclui_ExtratoClick(QObject* Sender);

private:
    void reabreListas();
    void aplicaBloqueio(bool bloqueado);
    QVariant codigoBanco() const;
    template <typename Dialogo>
    void mostraCheque();

    std::unique_ptr<Ui::TF_Banco_Detalhe> ui_;
    db::DataSource* banco_;
    ModeloDestaque* modeloTipos_ = nullptr;
    db::DatasetModel* modeloExtrato_ = nullptr;
    db::DatasetModel* modeloProdutos_ = nullptr;
    framework::FormPtr<TF_TipoCodBar> tipoCodBar_;
    framework::FormPtr<TF_Banco_Detalhe_Extrato_Bancario> extrato_;
    bool bloqueado_ = false;
};

// The detail while it lives.
extern TF_Banco_Detalhe* F_Banco_Detalhe;

} // namespace kavro::banking::cadastro
