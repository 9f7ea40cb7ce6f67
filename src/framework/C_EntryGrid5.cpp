/*
 * Builds the browse form's tool bar, popup menu and main query, and routes each menu command
 * through its tool button, so that a command has one handler and one enabled state. When the form
 * is shown it reads the user's rights first and opens MainTable second, because the query's
 * afterOpen event already recomputes the button states from those rights. Later posts and deletes
 * trigger the same recomputation. Filtering hands the kept criteria rows to a hook and stores what
 * comes back only on success. Sorting rewrites the SQL of the clicked column's own query, which
 * need not be MainTable.
 */
#include "framework/C_EntryGrid5.h"

#include "core/U_KAVRO_Auditoria.h"
#include "framework/BrowseHooks.h"
#include "framework/DireitosUsuario.h"
#include "platform/ui/EventGuard.h"
#include "framework/TitleSort.h"
#include "platform/db/DataSource.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QMenu>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

namespace kavro::framework {
namespace {

// The order of the fields is a contract: criteriosGuardados reads them by position 0 to 4 and
// guardaCriterios appends its values in this same order. A field inserted in the middle would
// shift every value after it.
void defineCamposCriterio(db::MemDataset& t)
{
    t.addField(QStringLiteral("CONECTOR"), db::FieldType::String, kTamanhoConector);
    t.addField(QStringLiteral("CAMPO"), db::FieldType::String, kTamanhoCampo);
    t.addField(QStringLiteral("OPERADOR"), db::FieldType::String, kTamanhoOperador);
    t.addField(QStringLiteral("VALOR1"), db::FieldType::String, kTamanhoValor);
    t.addField(QStringLiteral("VALOR2"), db::FieldType::String, kTamanhoValor);
}

// Leaves a button that was explicitly hidden untouched, so it keeps the enabled state it had. The
// test is isHidden() and not !isVisible(), because the children of a form that is not yet on
// screen are invisible without being hidden, and they still need their state.
void setEnabledVisible(QToolButton* b, bool on)
{
    if (!b->isHidden())
        b->setEnabled(on);
}

} // namespace

TF_EntryGrid5::TF_EntryGrid5(QWidget* parent) : FramedForm(FrameGeneration::Second, parent)
{
    setObjectName(QStringLiteral("F_EntryGrid5"));
    setWindowTitle(QStringLiteral("EntryGrid5"));
    setBorderIcons(true, true);
    setCentredOnScreen(true);
    Template_Panel1 = Panel_ToolBar;

    B_Novo = addToolButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"), QStringLiteral("Cria um novo registro"));
    B_Altera = addToolButton(QStringLiteral("B_Altera"), QStringLiteral("&Altera"),
                             QStringLiteral("Altera o registro corrente"));
    B_Exclui = addToolButton(QStringLiteral("B_Exclui"), QStringLiteral("&Exclui"),
                             QStringLiteral("Exclui o registro corrente"));
    Template_Separator1 = addToolBarSeparator(QStringLiteral("Template_Separator1"));
    B_Localiza = addToolButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localiza"),
                               QStringLiteral("Localiza um registro"));
    B_Pesquisa_Principal = addToolButton(QStringLiteral("B_Pesquisa_Principal"), QStringLiteral("&Pesquisa"),
                                         QStringLiteral("Localiza um registro"));
    B_Pesquisa_Principal->setVisible(false);
    B_Filtro = addToolButton(QStringLiteral("B_Filtro"), QStringLiteral("&Filtro"), QStringLiteral("Filtra os dados"));
    B_Print = addToolButton(QStringLiteral("B_Print"), QStringLiteral("&Imprime"),
                            QStringLiteral("Imprime relatório de conferência"));
    Template_Separator2 = addToolBarSeparator(QStringLiteral("Template_Separator2"));
    B_Sair = addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"));
    B_Sair->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    Template_Separator3 = addToolBarSeparator(QStringLiteral("Template_Separator3"));

    PopupMenu1 = addMenu(QStringLiteral("PopupMenu1"));
    Novo1 = addMenuItem(PopupMenu1, QStringLiteral("Novo1"), QStringLiteral("&Novo"), QKeySequence(Qt::Key_Insert));
    Altera1 = addMenuItem(PopupMenu1, QStringLiteral("Altera1"), QStringLiteral("&Altera"),
                          QKeySequence(Qt::ALT | Qt::Key_Return));
    Exclui1 = addMenuItem(PopupMenu1, QStringLiteral("Exclui1"), QStringLiteral("&Exclui"),
                          QKeySequence(Qt::CTRL | Qt::Key_Delete));
    N1 = addMenuSeparator(PopupMenu1, QStringLiteral("N1"));
    Filtro1 = addMenuItem(PopupMenu1, QStringLiteral("Filtro1"), QStringLiteral("&Filtro"), QKeySequence(Qt::CTRL | Qt::Key_F));
    Imprime1 = addMenuItem(PopupMenu1, QStringLiteral("Imprime1"), QStringLiteral("&Imprime"),
                           QKeySequence(Qt::CTRL | Qt::Key_P));
    N2 = addMenuSeparator(PopupMenu1, QStringLiteral("N2"));
    Sair1 = addMenuItem(PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::ALT | Qt::Key_F4));
    setPopupMenu(PopupMenu1);

    // The query, its update object and its data source are created with the form as parent, so the
    // form owns them.
    MainTable = new db::Query(QStringLiteral("Data_Base"), this);
    MainTable->setObjectName(QStringLiteral("MainTable"));
    MainTable->setCachedUpdates(true);
    UPD_MainTable = new db::UpdateSQL(this);
    UPD_MainTable->setObjectName(QStringLiteral("UPD_MainTable"));
    MainTable->setUpdateObject(UPD_MainTable);
    DS_MainTable = new db::DataSource(MainTable, this);
    DS_MainTable->setObjectName(QStringLiteral("DS_MainTable"));
    // The callbacks capture this and call virtual methods, so a descendant's override runs without
    // assigning the event again. The destructor has to clear them for the same reason.
    MainTable->afterOpen = [this](db::Query& q) { MainTableAfterOpen(q); };
    MainTable->afterPost = [this](db::Query& q) { MainTableAfterPost(q); };
    MainTable->afterDelete = [this](db::Query& q) { MainTableAfterDelete(q); };

    // Gets its fields here but stays closed until FormShow or guardaCriterios opens it.
    Q_Criterio_Filtro2 = new db::MemDataset(this);
    Q_Criterio_Filtro2->setObjectName(QStringLiteral("Q_Criterio_Filtro2"));
    defineCamposCriterio(*Q_Criterio_Filtro2);

    // The handlers are called through this at click time, so virtual dispatch reaches a
    // descendant's B_NovoClick and the others; overriding is enough, and a descendant that also
    // connected the signal would run its code twice.
    ui::connectGuarded(B_Novo, &QToolButton::clicked, this, [this] { B_NovoClick(B_Novo); });
    ui::connectGuarded(B_Altera, &QToolButton::clicked, this, [this] { B_AlteraClick(B_Altera); });
    ui::connectGuarded(B_Exclui, &QToolButton::clicked, this, [this] { B_ExcluiClick(B_Exclui); });
    ui::connectGuarded(B_Localiza, &QToolButton::clicked, this, [this] { B_LocalizaClick(B_Localiza); });
    ui::connectGuarded(B_Filtro, &QToolButton::clicked, this, [this] { B_FiltroClick(B_Filtro); });
    ui::connectGuarded(B_Print, &QToolButton::clicked, this, [this] { B_PrintClick(B_Print); });
    ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(B_Sair); });
    ui::connectGuarded(Novo1, &QAction::triggered, this, [this] { Novo1Click(Novo1); });
    ui::connectGuarded(Altera1, &QAction::triggered, this, [this] { Altera1Click(Altera1); });
    ui::connectGuarded(Exclui1, &QAction::triggered, this, [this] { Exclui1Click(Exclui1); });
    ui::connectGuarded(Filtro1, &QAction::triggered, this, [this] { Filtro1Click(Filtro1); });
    ui::connectGuarded(Imprime1, &QAction::triggered, this, [this] { Imprime1Click(Imprime1); });
    ui::connectGuarded(Sair1, &QAction::triggered, this, [this] { Sair1Click(Sair1); });
}

// MainTable is a child object, deleted by the QObject base only after this class's part of the
// form is gone. An event fired from that deletion would call methods on members that no longer
// exist.
TF_EntryGrid5::~TF_EntryGrid5()
{
    // the dataset's events must not reach a half-destroyed form
    MainTable->afterOpen = nullptr;
    MainTable->afterPost = nullptr;
    MainTable->afterDelete = nullptr;
}

void TF_EntryGrid5::FormCreate(QObject* Sender)
{
    FramedForm::FormCreate(Sender);
    core::marcaFormBaseCriado();
}

// The order matters. The criteria dataset opens first so that a filter can read it, and the rights
// are copied before MainTable opens because MainTableAfterOpen already uses them. With the last
// two steps swapped, the first button states would come from the flags' old values.
void TF_EntryGrid5::FormShow(QObject* Sender)
{
    FramedForm::FormShow(Sender);
    Q_Criterio_Filtro2->open();
    // Pending events are delivered here, before the rights are read and the query runs. A handler
    // that runs at this point still sees the NO_ flags' earlier values.
    QCoreApplication::processEvents();
    const DireitosUsuario d = leDireitosUsuario();
    NO_Insert = d.NO_Insert;
    NO_Update = d.NO_Update;
    NO_Delete = d.NO_Delete;
    MainTable->open();
    // Sets the states once more, which also covers a descendant that overrides MainTableAfterOpen
    // without calling this class's version.
    Ativa_Desativa_Botoes();
}

// Ends the life of the kept criteria: once the dataset is closed, criteriosGuardados returns an
// empty list. MainTable is left open here and closes in FormDestroy.
void TF_EntryGrid5::FormClose(QObject* Sender, CloseAction& action)
{
    FramedForm::FormClose(Sender, action);
    Q_Criterio_Filtro2->close();
}

// The list's query closes before the base class does its own teardown.
void TF_EntryGrid5::FormDestroy(QObject* Sender)
{
    MainTable->close();
    FramedForm::FormDestroy(Sender);
}

// The key is passed by reference, so the Enter rule sees whatever the base handler left in it; the
// base has to run first.
void TF_EntryGrid5::FormKeyPress(QObject* Sender, QChar& key)
{
    FramedForm::FormKeyPress(Sender, key);
    applyEnterRule(key, EnterVariant::A);
}

// Each of these events can change whether the list has records. Deleting the only row, for
// example, makes isEmpty() true and so switches the delete and print buttons off.
void TF_EntryGrid5::MainTableAfterOpen(db::Query& /*DataSet*/) { Ativa_Desativa_Botoes(); }
void TF_EntryGrid5::MainTableAfterPost(db::Query& /*DataSet*/) { Ativa_Desativa_Botoes(); }
void TF_EntryGrid5::MainTableAfterDelete(db::Query& /*DataSet*/) { Ativa_Desativa_Botoes(); }

// New depends on the insert right alone, since an empty list can still take its first record.
// Delete needs an open list with at least one record and the right as well: with three rows and
// NO_Delete set it stays off, and with no rows it is off whatever the right says.
void TF_EntryGrid5::Ativa_Desativa_Botoes()
{
    setEnabledVisible(B_Novo, !NO_Insert);
    // active() is tested first, so a closed query counts as having no records and is never asked
    // whether it is empty.
    const bool comRegistros = MainTable->active() && !MainTable->isEmpty();
    setEnabledVisible(B_Altera, comRegistros);
    setEnabledVisible(B_Print, comRegistros);
    setEnabledVisible(B_Exclui, comRegistros && !NO_Delete);
    // The menu items copy the buttons' state instead of working it out again, so this must follow
    // the calls above. A disabled action also ignores its shortcut, which stops Ctrl+Delete
    // together with the button.
    Novo1->setEnabled(B_Novo->isEnabled());
    Altera1->setEnabled(B_Altera->isEnabled());
    Exclui1->setEnabled(B_Exclui->isEnabled());
    Imprime1->setEnabled(B_Print->isEnabled());
}

void TF_EntryGrid5::B_NovoClick(QObject* /*Sender*/) {}
void TF_EntryGrid5::B_AlteraClick(QObject* /*Sender*/) {}
void TF_EntryGrid5::B_ExcluiClick(QObject* /*Sender*/) {}

// focusWidget() is null when no child of the window has taken the focus; then nothing happens.
void TF_EntryGrid5::B_LocalizaClick(QObject* /*Sender*/)
{
    if (QWidget* w = focusWidget())
        w->clearFocus();
}

// The hook works on a local copy of the kept rows. When it returns false the copy is dropped and
// the stored criteria stay as they were, so the next filter starts from the last one applied.
void TF_EntryGrid5::B_FiltroClick(QObject* /*Sender*/)
{
    ListaCriterios criterios = criteriosGuardados();
    if (!browseHooks().filtroGlobal2(this, *MainTable, criterios))
        return;
    // the dialog's rows replace the kept ones only when a filter was applied
    guardaCriterios(criterios);
}

// Walks the dataset from the first row to the end, which moves its cursor although the method is
// const. A closed dataset and an empty one both give an empty list.
ListaCriterios TF_EntryGrid5::criteriosGuardados() const
{
    ListaCriterios rows;
    db::MemDataset& t = *Q_Criterio_Filtro2;
    if (!t.active())
        return rows;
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

// Closing and reopening empties the dataset, so the new rows replace the old ones instead of
// adding to them. It leaves the dataset open even if it was closed before the call.
void TF_EntryGrid5::guardaCriterios(const ListaCriterios& rows)
{
    db::MemDataset& t = *Q_Criterio_Filtro2;
    t.close();
    t.open();
    for (const TCriterioFiltro& c : rows)
        t.appendRecord({c.CONECTOR, c.CAMPO, c.OPERADOR, c.VALOR1, c.VALOR2});
    // Appending leaves the cursor on the last row; this puts it back on the first.
    t.first();
}

// The window title is read when printing, so a title set by the descendant reaches the listing.
void TF_EntryGrid5::B_PrintClick(QObject* /*Sender*/)
{
    imprimeListaDoForm(Grid, cxGridTV, cxGridBandTV,
                       [this](QTableView* lista, VistaGrade vista) { browseHooks().imprimeListagem5(lista, vista, windowTitle()); });
}

void TF_EntryGrid5::B_SairClick(QObject* /*Sender*/) { close(); }

// click() does nothing on a disabled button, so a menu command cannot get past the state set by
// Ativa_Desativa_Botoes.
void TF_EntryGrid5::Novo1Click(QObject* /*Sender*/) { B_Novo->click(); }
void TF_EntryGrid5::Altera1Click(QObject* /*Sender*/) { B_Altera->click(); }
void TF_EntryGrid5::Exclui1Click(QObject* /*Sender*/) { B_Exclui->click(); }
void TF_EntryGrid5::Filtro1Click(QObject* /*Sender*/) { B_Filtro->click(); }
void TF_EntryGrid5::Imprime1Click(QObject* /*Sender*/) { B_Print->click(); }
void TF_EntryGrid5::Sair1Click(QObject* /*Sender*/) { B_Sair->click(); }

// Starts from the query's SQL as it stands now, so a filter already written into it is part of the
// text being sorted. Unlike CliqueTituloCxGrid, it passes no direction.
void TF_EntryGrid5::CliqueTitulo(db::Field& Column)
{
    db::Query& q = Column.dataSet();
    aplicaOrdenacao(q, ordenaLinhasSegundaGeracao(q.sql(), Column.fieldName(), RegraMarcaWhere::TextoSemMarcaWhere));
}

// A null view, a view on another kind of model (a proxy included) and a column without a field all
// end the call without sorting.
void TF_EntryGrid5::CliqueTituloCxGrid(QTableView* pGrid, int Column)
{
    auto* model = pGrid ? qobject_cast<db::DatasetModel*>(pGrid->model()) : nullptr;
    db::Field* field = model ? model->fieldAt(Column) : nullptr;
    db::Query* q = model ? model->dataSet() : nullptr;
    if (!field || !q)
        return;
    QHeaderView* header = pGrid->horizontalHeader();
    // The current direction is read from the header, not from the SQL. A first click on column 2
    // finds no indicator there and sorts ASC, the second finds it ascending and sorts DESC, and
    // the third sorts ASC again; a click on column 3 then starts at ASC.
    const bool ascendente = header->isSortIndicatorShown() && header->sortIndicatorSection() == Column
                            && header->sortIndicatorOrder() == Qt::AscendingOrder;
    const QString fieldName = field->fieldName();
    // The sort runs before the header is touched, so if it throws, the indicator still shows the
    // previous order.
    aplicaOrdenacao(*q, ordenaLinhasSegundaGeracao(q->sql(), fieldName, RegraMarcaWhere::TextoSemMarcaWhere,
                                                   ascendente ? QStringLiteral("DESC") : QStringLiteral("ASC")));
    // setSortIndicator emits sortIndicatorChanged, which a view with sorting enabled answers by
    // sorting its model. Blocking the header's signals keeps this a change of display only.
    const QSignalBlocker block(header);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(Column, ascendente ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// Call it once for each model: every call adds a connection, and a second one would sort twice per
// click. The model is the sender, so the pointer captured by the lambda is valid whenever the
// signal fires.
void TF_EntryGrid5::ligaCliqueTitulo(db::DatasetModel* model)
{
    if (!model)
        return;
    ui::connectGuarded(model, &db::DatasetModel::titleClicked, this, [this, model](int column) {
        if (db::Field* f = model->fieldAt(column))
            CliqueTitulo(*f);
    });
}

} // namespace kavro::framework
