#pragma once
// TF_Nota_Entrada_Detalhe_Item_Despesa_Novo ("Distribuição Financiera de Despesa"): the open trip
// expenses of the invoice's supplier in its company, filtered and ticked by the user; "&Grava" makes
// one financial distribution row of the item per ticked expense and marks the expense with it, in
// one unit of work (DespesaViagemItem). Made by the item editor's "Despesa" for one use.
#include "framework/forms/C_EntryGrid2.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;
class QToolButton;

namespace kavro::db {
class DatasetModel;
}

namespace kavro::inbound {

class TF_Nota_Entrada_Detalhe_Item_Despesa_Novo : public framework::TF_EntryGrid2 {
    Q_OBJECT

public:
    explicit TF_Nota_Entrada_Detalhe_Item_Despesa_Novo(QWidget* parent = nullptr);

    db::Query Q_ViagemDespesa{QStringLiteral("Data_Base"), this};
    db::UpdateSQL UpdateSQL1{this};
    db::DataSource ds_ViagemDespesa{&Q_ViagemDespesa, this};

    QToolButton* btnGravar = nullptr;
    QToolButton* btnLocalizar = nullptr;
    QTableView* grdClientes = nullptr;
    db::DatasetModel* modeloDespesas = nullptr;
    QLabel* lblTotal = nullptr;
    QLabel* lblRodape = nullptr;
    QToolButton* btnMarcarTodosImportar = nullptr;
    QToolButton* btnDesmarcarTodosImportar = nullptr;
    QToolButton* btnInverterTodosImportar = nullptr;
    QComboBox* ComboCampo = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QLineEdit* edPesquisa = nullptr;

    // The item row the distribution rows are made for (the item editor's MainTable).
    void setItem(const db::Query* item) { item_ = item; }

    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void btnGravarClick(QObject* Sender);
    void btnLocalizarClick(QObject* Sender);
    void edPesquisaExit(QObject* Sender);
    void btnMarcarTodosImportarClick(QObject* Sender);
    void btnDesmarcarTodosImportarClick(QObject* Sender);
    void btnInverterTodosImportarClick(QObject* Sender);
    void Q_ViagemDespesaAfterOpen();
    void ds_ViagemDespesaUpdateData();
    // The expense keys of the rows the grid shows, in its order.
    QList<double> chavesVisiveis() const;

private:
    const db::Query* item_ = nullptr;
};

} // namespace kavro::inbound
