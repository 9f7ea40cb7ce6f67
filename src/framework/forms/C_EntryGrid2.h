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
#include "framework/forms/BrowseForm.h"
#include "framework/filter/FilterCriterion.h"

#include <QString>

namespace kavro::db {
class Field;
class Query;
} // namespace kavro::db

namespace kavro::framework {

// BrowseForm with kLista2: the filter dialog TF_FiltroGlobal, the buttons by the user's rights
// alone, the sort by a title toggling its direction.
class TF_EntryGrid2 : public BrowseForm {
    Q_OBJECT

public:
    explicit TF_EntryGrid2(QWidget* parent = nullptr);
    ~TF_EntryGrid2() override;

    db::Query* MainTableFiltro = nullptr;    // the query the filter works on; MainTable unless set
    QString SQL_INICIAL_Filtro;              // the SQL of MainTableFiltro when the form was shown
    QString ULTIMO_CRITERIO_Filtro;
    QString ULTIMO_ORDER_BY_Filtro;          // comma text; a descending entry ends in " desc"
    QString ULTIMA_CONDICAO_EXTRA;

    void FormShow(QObject* Sender) override;
    void B_FiltroClick(QObject* Sender) override;

    // Filters with an extra condition of the program's own, without showing the dialog; the
    // condition stays in force in every later filter.
    void AplicaFiltro(const QString& Condicao);
    // The same with values the condition names as parameters (":nome"), bound by name with the
    // filter's own.
    void AplicaFiltro(const QString& Condicao, const ListaParametros& valores);

    // Sorts the column's query by it, toggling the direction at each click.
    void OnCliqueTitulo(db::Field& Column);

    void SetMaintableFiltro(db::Query* Query) { MainTableFiltro = Query; }
    QString GetCriterioFiltro() const { return ULTIMO_CRITERIO_Filtro; }
    QString GetSQLPrincipal() const { return SQL_INICIAL_Filtro; }

    // Reads the current record of MainTable again from the database (by the key column
    // pChaveUnica) and shows the values read. The dataset's cache and the database stay untouched;
    // refused while the dataset is editing or holds unapplied changes.
    void AtualizaValueFields(const QString& pChaveUnica);

    // The button states of the rights (also after a change of NO_Insert, NO_Update, NO_Delete).
    void aplicaDireitos();

protected:
    void ordenaPeloTitulo(db::Field& Column) override { TF_EntryGrid2::OnCliqueTitulo(Column); }

private:
    void filtra(const QString& condicao, bool oculto, const ListaParametros& valores = {});
};

// Sorts the query of a grid's column by that column, ascending, without a direction marker; a
// query that is the MainTableFiltro of a browse form (its owner) also becomes that form's sort list.
void ordenaPorTitulo(db::Field& Column);

} // namespace kavro::framework
