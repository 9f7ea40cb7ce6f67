#pragma once
// TF_EntryGrid5: the second-generation browse form. It owns its main query (cached updates on the
// shared connection, update object UPD_MainTable filled by the descendant), enables its buttons from
// the user's rights and the list's content, filters through the criteria grid TF_FiltroGlobal2
// (keeping the criteria between two filters while the form is open) and sorts by column titles.
//
// The descendant fills MainTable's SQL and UPD_MainTable, binds its grid's title clicks to
// CliqueTitulo (or calls CliqueTituloCxGrid), and opens its TF_DetailGrid5 edit form from
// B_NovoClick, B_AlteraClick and B_ExcluiClick.
#include "framework/forms/BrowseForm.h"
#include "framework/filter/FilterCriteriaRows.h"

#include <QString>

namespace kavro::db {
class DataSource;
class Field;
class MemDataset;
class Query;
class UpdateSQL;
} // namespace kavro::db

namespace kavro::framework {

// BrowseForm with kLista5: the main query owned, the criteria grid TF_FiltroGlobal2, the buttons
// by the rights and the list's content, the sort by second-generation lines.
class TF_EntryGrid5 : public BrowseForm {
    Q_OBJECT

public:
    explicit TF_EntryGrid5(QWidget* parent = nullptr);
    ~TF_EntryGrid5() override;

    QWidget* Template_Panel1 = nullptr;    // the tool-bar strip

    db::DataSource* DS_MainTable = nullptr;
    db::UpdateSQL* UPD_MainTable = nullptr;
    // The criteria rows kept between two filters: CONECTOR, CAMPO, OPERADOR, VALOR1, VALOR2.
    db::MemDataset* Q_Criterio_Filtro2 = nullptr;
    // The criteria rows the filter keeps in Q_Criterio_Filtro2 (none while the form is closed).
    ListaCriterios criteriosGuardados() const;
    void guardaCriterios(const ListaCriterios& rows);

    void FormShow(QObject* Sender) override;
    void FormClose(QObject* Sender, CloseAction& action) override;

    virtual void MainTableAfterOpen(db::Query& DataSet);
    virtual void MainTableAfterPost(db::Query& DataSet);
    virtual void MainTableAfterDelete(db::Query& DataSet);
    void Ativa_Desativa_Botoes();

    void B_FiltroClick(QObject* Sender) override;

    // Sorts the column's query by it (second-generation lines).
    void CliqueTitulo(db::Field& Column);
    // Sorts the view's query by the clicked column, descending when the view shows that column
    // sorted ascending, ascending otherwise; the view then shows the new direction.
    void CliqueTituloCxGrid(QTableView* pGrid, int Column);

    bool noInsert() const { return NO_Insert; }
    bool noUpdate() const { return NO_Update; }
    bool noDelete() const { return NO_Delete; }

protected:
    void ordenaPeloTitulo(db::Field& Column) override { TF_EntryGrid5::CliqueTitulo(Column); }
};

} // namespace kavro::framework
