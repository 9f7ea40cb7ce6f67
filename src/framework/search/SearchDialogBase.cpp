/*
 * Holds the behaviour the search dialogs share. A derived dialog calls attachWidgets once its
 * widgets exist, which finds them by name, puts a model over Query and wires buttons, menu and
 * grid to virtual handlers. openWrapped then runs one search session: it opens the wrapped SELECT,
 * fills the panel, shows the dialog modally and reads the chosen row before the query closes.
 * Searching and sorting in between work on that same Query, so the grid and the result follow one
 * current row.
 */
#include "framework/search/SearchDialogBase.h"

#include "framework/widgets/DBGrid.h"
#include "platform/ui/EventGuard.h"
#include "framework/search/SearchQuery.h"
#include "platform/db/DatasetModel.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace kavro::framework {

// Sets up the window only; the widget pointers stay null until attachWidgets runs.
SearchDialogBase::SearchDialogBase(QWidget* parent) : FramedForm(FrameGeneration::First, parent)
{
    setWindowTitle(QStringLiteral("Pesquisa "));
    setCentredOnScreen(true);
    setBorderStyle(FormBorder::Sizeable);
}

SearchDialogBase::~SearchDialogBase() = default;

void SearchDialogBase::attachWidgets(const SearchLayout& layout)
{
    QPushButton* searchButton = layout.searchButton;
    searchButton_ = searchButton;
    Panel1 = findChild<QFrame*>(QStringLiteral("Panel1"));
    ComboBox1 = findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    ComboBox2 = findChild<QComboBox*>(QStringLiteral("ComboBox2"));
    Word_Search = findChild<QLineEdit*>(QStringLiteral("Word_Search"));
    RadioButton1 = findChild<QRadioButton*>(QStringLiteral("RadioButton1"));
    RadioButton2 = findChild<QRadioButton*>(QStringLiteral("RadioButton2"));
    RadioButton3 = findChild<QRadioButton*>(QStringLiteral("RadioButton3"));
    DBGrid1 = findChild<TDBGrid*>(QStringLiteral("DBGrid1"));
    B_OK = findChild<QPushButton*>(QStringLiteral("B_OK"));
    B_Cancela = findChild<QPushButton*>(QStringLiteral("B_Cancela"));
    // A grid given by the layout wins over the one found by name; DBGrid1 then stays set only if
    // that grid really is a TDBGrid, so shared code goes through `grid_`.
    grid_ = layout.grid ? layout.grid : DBGrid1;
    if (layout.grid)
        DBGrid1 = qobject_cast<TDBGrid*>(layout.grid);

    // operators() is pure virtual here, so attachWidgets must be called from the derived class and
    // never from this class's constructor.
    if (ComboBox2)
        ComboBox2->addItems(operators());

    gridModel_ = new db::DatasetModel(&Query, this);
    if (layout.readOnlyGrid) {
        gridModel_->setReadOnly(true);
        grid_->setModel(gridModel_);
        if (DBGrid1)
            DBGrid1->setReadOnly(true);
    } else {
        grid_->setModel(gridModel_);
        // The model stays writable so that code can change rows in memory, while the user cannot
        // open a cell editor.
        grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // the names take the room the other columns leave
    if (auto* tabela = qobject_cast<QTableView*>(grid_))
        tabela->horizontalHeader()->setStretchLastSection(true);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Must follow setModel, which gives the view a new selection model; one fetched earlier would
    // no longer be the view's.
    gridModel_->setSelectionModel(grid_->selectionModel());
    gridModel_->connectHeader(grid_->horizontalHeader());
    if (layout.readOnlyGrid) {
        QFont bold = grid_->horizontalHeader()->font();
        bold.setBold(true);
        grid_->horizontalHeader()->setFont(bold);
    }

    PopupMenu1 = addMenu(QStringLiteral("PopupMenu1"));
    const QString caption = layout.searchActionCaption.isEmpty() ? searchButton->text() : layout.searchActionCaption;
    Pesquisar1 = addMenuItem(PopupMenu1, layout.searchActionName, caption, QKeySequence(Qt::Key_F3));
    OK1 = addMenuItem(PopupMenu1, QStringLiteral("OK1"), QStringLiteral("OK"), QKeySequence(Qt::Key_Return));
    // Qt treats the main Return key and the keypad Enter as different keys, so both are listed.
    OK1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Cancela1 = addMenuItem(PopupMenu1, QStringLiteral("Cancela1"), QStringLiteral("Cancela"), QKeySequence(Qt::Key_Escape));
    setPopupMenu(PopupMenu1);
    if (layout.panelMenu) {
        PopupMenu2 = addMenu(QStringLiteral("PopupMenu2"));
        Localizar1 = addMenuItem(PopupMenu2, QStringLiteral("Localizar1"), QStringLiteral("&Localizar"));
        Panel1->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(Panel1, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& at) { PopupMenu2->popup(Panel1->mapToGlobal(at)); });
    } else {
        // Both names now point to one action, so enabling or disabling either affects the other.
        Localizar1 = Pesquisar1;
    }

    ui::connectGuarded(B_OK, &QPushButton::clicked, this, [this] { B_OKClick(B_OK); });
    ui::connectGuarded(B_Cancela, &QPushButton::clicked, this, [this] { B_CancelaClick(B_Cancela); });
    ui::connectGuarded(searchButton, &QPushButton::clicked, this, [this] { Pesquisa(searchButton_); });
    // Connected through the virtual handler, so a dialog whose grid is not a TDBGrid still reacts
    // to double clicks.
    ui::connectGuarded(grid_, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(grid_); });
    ui::connectGuarded(gridModel_, &db::DatasetModel::titleClicked, this,
                   [this](int, const QString& fieldName) { DBGrid1TitleClick(fieldName); });
    ui::connectGuarded(Pesquisar1, &QAction::triggered, this, [this] {
        if (Pesquisar1->isEnabled() && searchButton_->isEnabled())
            searchButton_->click();
    });
    ui::connectGuarded(OK1, &QAction::triggered, this, [this] {
        // Enter in the search text runs the search; anywhere else it is OK
        if (Word_Search->hasFocus()) {
            // With the panel hidden or the button disabled, Enter in the text does nothing; it
            // does not fall through to OK.
            if (searchButton_->isVisible() && searchButton_->isEnabled())
                searchButton_->click();
            return;
        }
        B_OK->click();
    });
    ui::connectGuarded(Cancela1, &QAction::triggered, this, [this] { B_Cancela->click(); });
    // Localizar1 is Pesquisar1 here and already connected; wiring it again would run the search
    // twice per F3.
    if (!layout.panelMenu)
        return;
    ui::connectGuarded(Localizar1, &QAction::triggered, this, [this] {
        if (!searchButton_->isEnabled())
            return;
        searchButton_->click();
        // Moves the focus to the rows found, unless the search has closed the dialog.
        if (isVisible())
            grid_->setFocus();
    });
}

TPredicado SearchDialogBase::Predicado(const QString& operador, const QString& valor) const
{
    return framework::Predicado(operador, valor);
}

// Upper is the fallback, so RadioButton1 is never consulted.
CaseMode SearchDialogBase::caseMode() const
{
    if (RadioButton2->isChecked())
        return CaseMode::Lower;
    if (RadioButton3->isChecked())
        return CaseMode::Exact;
    return CaseMode::Upper;
}

void SearchDialogBase::B_OKClick(QObject* /*Sender*/) { done(QDialog::Accepted); }

void SearchDialogBase::B_CancelaClick(QObject* /*Sender*/) { done(QDialog::Rejected); }

// Goes through the button so that a disabled OK also blocks the double click.
void SearchDialogBase::DBGrid1DblClick(QObject* /*Sender*/) { B_OK->click(); }

void SearchDialogBase::DBGrid1TitleClick(const QString& fieldName)
{
    if (!fieldName.isEmpty() && Query.active())
        applySearchOrder(Query, fieldName);
}

void SearchDialogBase::Pesquisa(QObject* /*Sender*/)
{
    // Without a chosen column there is nothing to filter on, and afterSearch is not called either.
    if (ComboBox1->currentText().isEmpty())
        return;
    applySearch(Query, ComboBox1->currentText(), ComboBox2->currentText(), Word_Search->text(), caseMode());
    afterSearch();
}

void SearchDialogBase::showGridColumns()
{
    const QStringList hidden = hiddenFields();
    std::vector<db::DatasetColumn> columns;
    for (const QString& name : Query.fieldNames()) {
        // Names are upper-cased before comparing, so hiddenFields() must answer in upper case or
        // the column stays visible.
        if (hidden.contains(name.toUpper()))
            continue;
        db::DatasetColumn c;
        c.fieldName = name;
        columns.push_back(c);
    }
    gridModel_->setColumns(std::move(columns));
}

QVariant SearchDialogBase::openWrapped(const QString& sql, int resultField, int defaultField, int defaultOperator,
                                       pgStyle style, const QString& orderField, const ParameterBinder& bind)
{
    // Closes the query on every way out, cancel and exceptions included. The return value is
    // computed before this destructor runs, so the chosen row can still be read.
    struct CloseAfter {
        db::Query& q;
        ~CloseAfter() { q.close(); }
    } closeAfter{Query};

    ResultField = resultField;
    style_ = style;
    Query.close();
    Query.sql() = wrapSearchSql(sql, orderField);
    // Parameters belong to the SQL text just set and must have values before the open below.
    if (bind)
        bind(Query);
    Query.open();
    // Needs the open query, whose field names become the grid's columns.
    showGridColumns();

    const bool search = style == pgWordSearch;
    Panel1->setVisible(search);
    searchButton_->setVisible(search);
    Pesquisar1->setEnabled(search);
    Localizar1->setEnabled(search);
    if (search) {
        ComboBox1->clear();
        ComboBox1->addItems(Query.fieldNames());
        // Looked up by name before hidden columns are removed, because `defaultField` counts them
        // too. With A, B (hidden), C and `defaultField` 3, the name is C, found later at index 1.
        const QString preselected = defaultField >= 1 && defaultField <= ComboBox1->count()
                                        ? ComboBox1->itemText(defaultField - 1)
                                        : QString();
        const QStringList hidden = hiddenFields();
        // Runs backwards so that removing an item does not shift those still to be checked.
        for (int i = ComboBox1->count() - 1; i >= 0; --i)
            if (hidden.contains(ComboBox1->itemText(i).toUpper()))
                ComboBox1->removeItem(i);
        const int at = ComboBox1->findText(preselected);
        // Falls back to the first column when the default is out of range or hidden, and to no
        // selection when no column is left.
        ComboBox1->setCurrentIndex(at >= 0 ? at : (ComboBox1->count() > 0 ? 0 : -1));
        // An operator out of range leaves the previous choice in place.
        if (defaultOperator >= 1 && defaultOperator <= ComboBox2->count())
            ComboBox2->setCurrentIndex(defaultOperator - 1);
    }

    if (ShowModal() != QDialog::Accepted)
        return QVariant();
    return columnValue(Query, ResultField);
}

} // namespace kavro::framework
