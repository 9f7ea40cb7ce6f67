#pragma once
// TF_Nota_Entrada_Detalhe_Novo ("Detalhes Nota Entrada"): the editor of one inbound invoice, shown
// by the browse form's New, Alter and Delete over its main dataset Q_Nota_Entrada. It holds the
// header fields those commands touch; the tabs and their rules are built on this class.
#include "framework/C_DetailGrid2.h"

#include <memory>

class QLabel;
class QTabWidget;
class QToolButton;
class QWidget;

namespace Ui {
class TF_Nota_Entrada_Detalhe_Novo;
}

namespace kavro::db {
class DataSource;
}

namespace kavro::framework {
class TDBEdit;
class TDBDateEdit;
class TDBText;
class TDBMemo;
} // namespace kavro::framework

namespace kavro::inbound {

class TF_Nota_Entrada_Detalhe_Novo : public framework::TF_DetailGrid2 {
    Q_OBJECT

public:
    explicit TF_Nota_Entrada_Detalhe_Novo(QWidget* parent = nullptr);
    ~TF_Nota_Entrada_Detalhe_Novo() override;

    // Binds every header control to the browse form's data source of the invoice.
    void ligaDataSource(db::DataSource* dsNotaEntrada);

    // Switches the supplier-or-client pair: 1 the client (CODIGO_CLIENTE, CGC_CLIENTE,
    // RAZAO_SOCIAL_CLIENTE), any other value the supplier. Only rebinds; reads and writes nothing.
    void HabilitaFornecedorOuCliente(int Devolucao);

    framework::TDBEdit* DBEdit5 = nullptr;          // company code
    QToolButton* b_empresa = nullptr;
    framework::TDBText* DBTextEmpresa = nullptr;
    framework::TDBDateEdit* DBDateEdit1 = nullptr;  // entry date
    framework::TDBDateEdit* dbDataEmissao = nullptr;
    QLabel* Label1 = nullptr;                       // "Fornecedor" / "Cliente"
    framework::TDBEdit* DBEdit1 = nullptr;          // supplier or client code
    framework::TDBEdit* DBEdtCNPJPessoa = nullptr;  // its CNPJ
    framework::TDBText* DBText1 = nullptr;          // its name
    QToolButton* b_fornecedor = nullptr;
    framework::TDBEdit* DBEdit28 = nullptr;         // entry category
    QToolButton* b_categoria = nullptr;
    framework::TDBText* DBTextCategoria = nullptr;
    framework::TDBEdit* DBEdtModeloDocumento = nullptr;
    framework::TDBEdit* DBEdit2 = nullptr;          // species
    framework::TDBEdit* DBEdit3 = nullptr;          // series
    framework::TDBEdit* DBEditNotaEntrada = nullptr;
    framework::TDBEdit* DBEdit_ChaveAcessoNFe = nullptr;
    QLabel* imgChaveValidaSefaz = nullptr;          // "Nota Importada, válida no SEFAZ"
    framework::TDBEdit* DBEditValorTotal = nullptr;
    framework::TDBText* DBTextSituacao = nullptr;
    framework::TDBText* DBTextSenha = nullptr;
    framework::TDBMemo* DBMemoObservacoes = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheetItens = nullptr;

    void FormCreate(QObject* Sender) override;

private:
    std::unique_ptr<Ui::TF_Nota_Entrada_Detalhe_Novo> ui_;
};

// The editor's global reference: set while the browse form that created it lives.
extern TF_Nota_Entrada_Detalhe_Novo* F_Nota_Entrada_Detalhe_Novo;

} // namespace kavro::inbound
