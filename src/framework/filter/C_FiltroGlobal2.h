#pragma once
// TF_FiltroGlobal2: the filter of the second-generation browse form. The user fills rows of
// criteria (connector, column, operator, values); on OK the dialog rewrites the list's SQL between
// its markers, with every value bound, tests it and re-opens the list. The rows are kept by the
// browse form between two filters.
#include "framework/filter/FilterCriteriaRows.h"
#include "framework/filter/FilterForm.h"
#include "platform/db/Query.h"

#include <QAbstractTableModel>
#include <memory>

class QFrame;
class QTableView;
class QToolButton;

namespace Ui {
class TF_FiltroGlobal2;
}

namespace kavro::framework {

// The criteria rows in memory (never written anywhere), for the grid.
class CriteriosModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { CONECTOR, CAMPO, OPERADOR, VALOR1, VALOR2, ColumnCount };

    explicit CriteriosModel(QObject* parent = nullptr);

    const ListaCriterios& rows() const { return rows_; }
    void setRows(const ListaCriterios& rows);
    QStringList campos;          // the columns offered
    QString campoDefault;        // the column of a new row

    // A new row at `row` (the end when -1); answers its index.
    int insertCriterio(int row = -1);
    void removeCriterio(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The texts a column accepts (empty: free text of its width).
    QStringList choices(int column) const;

private:
    ListaCriterios rows_;
};

class TF_FiltroGlobal2 : public FilterForm {
    Q_OBJECT

public:
    explicit TF_FiltroGlobal2(QWidget* parent = nullptr);
    ~TF_FiltroGlobal2() override;

    bool OK = false;                  // a filter was applied
    // The list's columns; empty: the fields of the query given to Filtro.
    QList<ColunaLista> Colunas;

    QTableView* DBCtrlGrid1 = nullptr;
    QFrame* DBNavigator1 = nullptr;
    QToolButton* DBNavigator1Insert = nullptr;
    QToolButton* DBNavigator1Delete = nullptr;
    QToolButton* B_OK = nullptr;
    QToolButton* B_Cancela = nullptr;

    // The criteria rows (Q_Criterio): loaded by the caller before Filtro, taken back after.
    ListaCriterios criterios() const { return model_->rows(); }
    void setCriterios(const ListaCriterios& rows) { model_->setRows(rows); }
    CriteriosModel* model() const { return model_; }

    // Shows the dialog on the query; on OK the query's SQL is rewritten and re-opened (OK true), a
    // refused criterion leaves it as it was after "Erro no Critério de Seleção!".
    void Filtro(db::Query& MTable);

    void B_OK1Click(QObject* Sender);
    void B_Cancela1Click(QObject* Sender);
    void insereCriterio();
    void excluiCriterio();

private:
    // The rewrite of the query from the rows (the steps after OK).
    void aplicaCriterios(db::Query& MTable);

    std::unique_ptr<Ui::TF_FiltroGlobal2> ui_;
    CriteriosModel* model_ = nullptr;
    QList<ColunaLista> columns_;
    QString CampoDefault;
    QStringList workList_;
    ListaParametros ParametersValues;   // the list's parameters while the dialog is open
    db::Query QryTeste{QStringLiteral("Data_Base")};
};

} // namespace kavro::framework
