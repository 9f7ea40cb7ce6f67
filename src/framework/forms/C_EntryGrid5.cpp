/*
 * Runs a browse list over a query the form creates and owns, and keeps its buttons in step with
 * the user's rights and the list's content. The query's open, post and delete events all lead to
 * Ativa_Desativa_Botoes. The filter button loads the kept criteria rows from a memory dataset,
 * lets the dialog edit them and stores them back once a filter is applied. Title sorts rewrite the
 * query's SQL lines, with or without a direction taken from the grid header.
 */
#include "framework/forms/C_EntryGrid5.h"

#include "framework/forms/BrowseHooks.h"
#include "framework/forms/TitleSort.h"
#include "platform/db/DataSource.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QTableView>
#include <QToolButton>

namespace kavro::framework {
namespace {

// The order of these fields is fixed: criteriosGuardados reads them by position 0 to 4 and
// guardaCriterios appends its values in the same order.
void defineCamposCriterio(db::MemDataset& t)
{
    t.addField(QStringLiteral("CONECTOR"), db::FieldType::String, kTamanhoConector);
    t.addField(QStringLiteral("CAMPO"), db::FieldType::String, kTamanhoCampo);
    t.addField(QStringLiteral("OPERADOR"), db::FieldType::String, kTamanhoOperador);
    t.addField(QStringLiteral("VALOR1"), db::FieldType::String, kTamanhoValor);
    t.addField(QStringLiteral("VALOR2"), db::FieldType::String, kTamanhoValor);
}

void setEnabledVisible(QToolButton* b, bool on)
{
    // isHidden() tells only whether the button itself was hidden. isVisible() would also be false
    // while the form is not yet on screen, and the buttons would then be skipped.
    if (!b->isHidden())
        b->setEnabled(on);
}

} // namespace

TF_EntryGrid5::TF_EntryGrid5(QWidget* parent) : BrowseForm(kLista5, parent)
{
    Template_Panel1 = Panel_ToolBar;

    MainTable = new db::Query(QStringLiteral("Data_Base"), this);
    MainTable->setObjectName(QStringLiteral("MainTable"));
    MainTable->setCachedUpdates(true);
    UPD_MainTable = new db::UpdateSQL(this);
    UPD_MainTable->setObjectName(QStringLiteral("UPD_MainTable"));
    MainTable->setUpdateObject(UPD_MainTable);
    DS_MainTable = new db::DataSource(MainTable, this);
    DS_MainTable->setObjectName(QStringLiteral("DS_MainTable"));
    // The lambdas call virtual methods, so a descendant's override receives the events; it should
    // call the base method to keep the buttons up to date.
    MainTable->afterOpen = [this](db::Query& q) { MainTableAfterOpen(q); };
    MainTable->afterPost = [this](db::Query& q) { MainTableAfterPost(q); };
    MainTable->afterDelete = [this](db::Query& q) { MainTableAfterDelete(q); };

    Q_Criterio_Filtro2 = new db::MemDataset(this);
    Q_Criterio_Filtro2->setObjectName(QStringLiteral("Q_Criterio_Filtro2"));
    defineCamposCriterio(*Q_Criterio_Filtro2);
}

// MainTable is a child object and is deleted by QObject's destructor, after this class's part of
// the form is gone, while its callbacks still hold this.
TF_EntryGrid5::~TF_EntryGrid5()
{
    // the dataset's events must not reach a half-destroyed form
    MainTable->afterOpen = nullptr;
    MainTable->afterPost = nullptr;
    MainTable->afterDelete = nullptr;
}

void TF_EntryGrid5::FormShow(QObject* Sender)
{
    BrowseForm::FormShow(Sender);
    // The criteria dataset must be open before a filter runs, because criteriosGuardados returns
    // no rows from a closed one.
    Q_Criterio_Filtro2->open();
    QCoreApplication::processEvents();
    // The rights come before the open, since the afterOpen event already sets the buttons from
    // them.
    leDireitos();
    MainTable->open();
    // Sets the buttons even when an overridden MainTableAfterOpen does not call the base.
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::FormClose(QObject* Sender, CloseAction& action)
{
    BrowseForm::FormClose(Sender, action);
    Q_Criterio_Filtro2->close();
}

void TF_EntryGrid5::MainTableAfterOpen(db::Query& /*DataSet*/) { Ativa_Desativa_Botoes(); }
void TF_EntryGrid5::MainTableAfterPost(db::Query& /*DataSet*/) { Ativa_Desativa_Botoes(); }
void TF_EntryGrid5::MainTableAfterDelete(db::Query& /*DataSet*/) { Ativa_Desativa_Botoes(); }

void TF_EntryGrid5::Ativa_Desativa_Botoes()
{
    setEnabledVisible(B_Novo, !NO_Insert);
    // An open but empty list leaves only the New button available, and that only with the insert
    // right. Altering, printing and deleting need at least one record.
    const bool comRegistros = MainTable->active() && !MainTable->isEmpty();
    setEnabledVisible(B_Altera, comRegistros);
    setEnabledVisible(B_Print, comRegistros);
    setEnabledVisible(B_Exclui, comRegistros && !NO_Delete);
    // The menu items copy the buttons' state, so these lines must follow the calls above. A hidden
    // button passes on the state it had before.
    Novo1->setEnabled(B_Novo->isEnabled());
    Altera1->setEnabled(B_Altera->isEnabled());
    Exclui1->setEnabled(B_Exclui->isEnabled());
    Imprime1->setEnabled(B_Print->isEnabled());
}

void TF_EntryGrid5::B_FiltroClick(QObject* /*Sender*/)
{
    ListaCriterios criterios = criteriosGuardados();
    const bool aplicou = browseHooks().filtroGlobal2(this, *MainTable, criterios);
    // the dialog's rows replace the kept ones only when a filter was applied
    if (aplicou)
        guardaCriterios(criterios);
    // Judged by the kept rows and not by the dialog's, so a cancelled dialog leaves the button
    // showing the last applied filter.
    sinalizaFiltro(!criteriosGuardados().isEmpty());
}

ListaCriterios TF_EntryGrid5::criteriosGuardados() const
{
    ListaCriterios rows;
    db::MemDataset& t = *Q_Criterio_Filtro2;
    if (!t.active())
        return rows;
    // Although the method is const, it moves the dataset's cursor and leaves it past the last row.
    t.first();
    while (!t.eof()) {
        TCriterioFiltro c;
        c.CONECTOR = t.field(0).asString();
        c.CAMPO = t.field(1).asString();
        c.OPERADOR = t.field(2).asString();
        c.VALOR1 = t.field(3).asString();
        c.VALOR2 = t.field(4).asString();
        rows << c;
        t.next();
    }
    return rows;
}

void TF_EntryGrid5::guardaCriterios(const ListaCriterios& rows)
{
    db::MemDataset& t = *Q_Criterio_Filtro2;
    // Closing and reopening empties the dataset, so the new rows replace the old ones instead of
    // adding to them.
    t.close();
    t.open();
    for (const TCriterioFiltro& c : rows)
        t.appendRecord({c.CONECTOR, c.CAMPO, c.OPERADOR, c.VALOR1, c.VALOR2});
    t.first();
}

void TF_EntryGrid5::CliqueTitulo(db::Field& Column)
{
    db::Query& q = Column.dataSet();
    aplicaOrdenacao(q, ordenaLinhasSegundaGeracao(q.sql(), Column.fieldName(), RegraMarcaWhere::TextoSemMarcaWhere));
}

void TF_EntryGrid5::CliqueTituloCxGrid(QTableView* pGrid, int Column)
{
    auto* model = pGrid ? qobject_cast<db::DatasetModel*>(pGrid->model()) : nullptr;
    db::Field* field = model ? model->fieldAt(Column) : nullptr;
    db::Query* q = model ? model->dataSet() : nullptr;
    // A null grid, a model of another kind or a column without a field ends here with nothing
    // sorted.
    if (!field || !q)
        return;
    QHeaderView* header = pGrid->horizontalHeader();
    // True only if the header already shows this same column ascending. A first click on column 2
    // therefore sorts ASC, a second one DESC, and a click on column 3 starts again with ASC.
    const bool ascendente = header->isSortIndicatorShown() && header->sortIndicatorSection() == Column
                            && header->sortIndicatorOrder() == Qt::AscendingOrder;
    const QString fieldName = field->fieldName();
    aplicaOrdenacao(*q, ordenaLinhasSegundaGeracao(q->sql(), fieldName, RegraMarcaWhere::TextoSemMarcaWhere,
                                                   ascendente ? QStringLiteral("DESC") : QStringLiteral("ASC")));
    // The indicator moves only after the sort, so a sort that throws leaves the old arrow.
    // Blocking the header's signals keeps the change from starting a sort by the view itself.
    const QSignalBlocker block(header);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(Column, ascendente ? Qt::DescendingOrder : Qt::AscendingOrder);
}

} // namespace kavro::framework
