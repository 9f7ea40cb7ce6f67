#pragma once
// TF_EntryGrid2: the first-generation browse form. A list over one main query with New, Alter,
// Delete, Filter, Print and Exit; the user's rights on the three editing operations; a sort by a
// click on a column title; a filter dialog that rewrites the list's SQL around its initial text.
// The form edits nothing itself: the descendant's B_NovoClick, B_AlteraClick and B_ExcluiClick open
// its edit form (a TF_DetailGrid2) on MainTable.
//
// The descendant, in its FormCreate: calls the inherited FormCreate, sets MainTable (and, to filter
// another query, SetMaintableFiltro), creates its edit form, and sets Grid, cxGridTV or cxGridBandTV
// where it prints; it binds its grid's title clicks to OnCliqueTitulo (ligaCliqueTitulo).
#include "framework/DBGrid.h"
#include "framework/FilterCriterion.h"
#include "framework/FramedForm.h"

#include <QString>

class QAction;
class QMenu;
class QTableView;
class QToolButton;

namespace kavro::db {
class DatasetModel;
class Field;
class Query;
} // namespace kavro::db

namespace kavro::framework {

class TF_EntryGrid2 : public FramedForm {
    Q_OBJECT

public:
    explicit TF_EntryGrid2(QWidget* parent = nullptr);
    ~TF_EntryGrid2() override;

    QToolButton* B_Novo = nullptr;
    QToolButton* B_Altera = nullptr;
    QToolButton* B_Exclui = nullptr;
    QToolButton* B_Filtro = nullptr;
    QToolButton* B_Print = nullptr;
    QToolButton* B_Sair = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Novo1 = nullptr;
    QAction* Altera1 = nullptr;
    QAction* Exclui1 = nullptr;
    QAction* N1 = nullptr;
    QAction* Filtro1 = nullptr;
    QAction* Imprime1 = nullptr;
    QAction* N2 = nullptr;
    QAction* Sair1 = nullptr;
    QAction* N3 = nullptr;
    QAction* Permisses1 = nullptr;

    db::Query* MainTable = nullptr;          // the list's query (the descendant's)
    db::Query* MainTableFiltro = nullptr;    // the query the filter works on; MainTable unless set
    QString SQL_INICIAL_Filtro;              // the SQL of MainTableFiltro when the form was shown
    QString ULTIMO_CRITERIO_Filtro;
    QString ULTIMO_ORDER_BY_Filtro;          // comma text; a descending entry ends in " desc"
    QString ULTIMA_CONDICAO_EXTRA;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    TDBGrid* Grid = nullptr;                 // lists to print from, set by the descendant
    QTableView* cxGridTV = nullptr;
    QTableView* cxGridBandTV = nullptr;
    QString Log_Kavro;                       // filled by descendants; not used here

    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void FormDestroy(QObject* Sender) override;
    void FormKeyPress(QObject* Sender, QChar& key) override;

    virtual void B_NovoClick(QObject* Sender);
    virtual void B_AlteraClick(QObject* Sender);
    virtual void B_ExcluiClick(QObject* Sender);
    virtual void B_FiltroClick(QObject* Sender);
    virtual void B_PrintClick(QObject* Sender);
    virtual void B_SairClick(QObject* Sender);
    void Novo1Click(QObject* Sender);
    void Altera1Click(QObject* Sender);
    void Exclui1Click(QObject* Sender);
    void Filtro1Click(QObject* Sender);
    void Imprime1Click(QObject* Sender);
    void Sair1Click(QObject* Sender);

    // Filters with an extra condition of the program's own, without showing the dialog; the
    // condition stays in force in every later filter.
    void AplicaFiltro(const QString& Condicao);
    // The same with values the condition names as parameters (":nome"), bound by name with the
    // filter's own.
    void AplicaFiltro(const QString& Condicao, const ListaParametros& valores);

    // Sorts the column's query by it, toggling the direction at each click.
    void OnCliqueTitulo(db::Field& Column);
    // Binds a grid's title clicks to OnCliqueTitulo.
    void ligaCliqueTitulo(db::DatasetModel* model);

    void SetMaintableFiltro(db::Query* Query) { MainTableFiltro = Query; }
    QString GetCriterioFiltro() const { return ULTIMO_CRITERIO_Filtro; }
    QString GetSQLPrincipal() const { return SQL_INICIAL_Filtro; }

    // Reads the current record of MainTable again from the database (by the key column
    // pChaveUnica) and shows the values read. The dataset's cache and the database stay untouched;
    // refused while the dataset is editing or holds unapplied changes.
    void AtualizaValueFields(const QString& pChaveUnica);

    // The button states of the rights (also after a change of NO_Insert, NO_Update, NO_Delete).
    void aplicaDireitos();

private:
    void filtra(const QString& condicao, bool oculto, const ListaParametros& valores = {});
};

// Sorts the query of a grid's column by that column, ascending, without a direction marker; a
// query that is the MainTableFiltro of a browse form (its owner) also becomes that form's sort list.
void ordenaPorTitulo(db::Field& Column);

} // namespace kavro::framework
