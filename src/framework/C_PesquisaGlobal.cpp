/*
 * Runs a modal search over a query and returns one column of the row the user picks. Open() binds
 * the search word if WordSearch is set, opens the query, shows the dialog and, on acceptance,
 * copies the current row into Results before the query closes again. GetResults serves those
 * copies afterwards. While the dialog is up, each search binds the typed text again and reopens
 * the same query, which the grid shows through gridModel_.
 */
#include "framework/C_PesquisaGlobal.h"

#include "framework/DBGrid.h"
#include "platform/ui/EventGuard.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"

#include "ui_C_PesquisaGlobal.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

namespace kavro::framework {

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent)
    : FramedForm(FrameGeneration::First, parent), ui_(std::make_unique<Ui::TF_PesquisaGlobal>())
{
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    Query.setObjectName(QStringLiteral("Query"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    setCentredOnScreen(true);
    setBorderStyle(FormBorder::Sizeable);
    ui_->setupUi(clientArea());
    Panel1 = ui_->Panel1;
    RadioButton1 = ui_->RadioButton1;
    RadioButton2 = ui_->RadioButton2;
    RadioButton3 = ui_->RadioButton3;
    Word_Search = ui_->Word_Search;
    B_Pesquisa = ui_->B_Pesquisa;
    DBGrid1 = ui_->DBGrid1;
    B_OK = ui_->B_OK;
    B_Cancela = ui_->B_Cancela;
    resize(560, 400);

    gridModel_ = new db::DatasetModel(&Query, this);
    gridModel_->setReadOnly(true);
    DBGrid1->setModel(gridModel_);
    DBGrid1->setReadOnly(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Must follow setModel(), which gives the view a new selection model; one fetched earlier
    // would no longer be the view's.
    gridModel_->setSelectionModel(DBGrid1->selectionModel());
    gridModel_->connectHeader(DBGrid1->horizontalHeader());
    // each result's columns as wide as their texts; the last one takes the room left
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    connect(gridModel_, &QAbstractItemModel::modelReset, DBGrid1, [this] { DBGrid1->resizeColumnsToContents(); });
    QFont bold = DBGrid1->horizontalHeader()->font();
    bold.setBold(true);
    DBGrid1->horizontalHeader()->setFont(bold);

    PopupMenu1 = addMenu(QStringLiteral("PopupMenu1"));
    Pesquisar1 = addMenuItem(PopupMenu1, QStringLiteral("Pesquisar1"), QStringLiteral("&Pesquisar"),
                             QKeySequence(Qt::Key_F3));
    OK1 = addMenuItem(PopupMenu1, QStringLiteral("OK1"), QStringLiteral("OK"), QKeySequence(Qt::Key_Return));
    // Qt treats Return and the keypad's Enter as different keys, so both are listed; this call
    // replaces the single shortcut given above.
    OK1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Cancela1 = addMenuItem(PopupMenu1, QStringLiteral("Cancela1"), QStringLiteral("Cancela"),
                           QKeySequence(Qt::Key_Escape));
    setPopupMenu(PopupMenu1);
    PopupMenu2 = addMenu(QStringLiteral("PopupMenu2"));
    Localizar1 = addMenuItem(PopupMenu2, QStringLiteral("Localizar1"), QStringLiteral("&Localizar"));
    Panel1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Panel1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu2->popup(Panel1->mapToGlobal(at)); });

    ui::connectGuarded(B_OK, &QPushButton::clicked, this, [this] { B_OKClick(B_OK); });
    ui::connectGuarded(B_Cancela, &QPushButton::clicked, this, [this] { B_CancelaClick(B_Cancela); });
    ui::connectGuarded(B_Pesquisa, &QPushButton::clicked, this, [this] { B_PesquisaClick(B_Pesquisa); });
    ui::connectGuarded(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(DBGrid1); });
    ui::connectGuarded(gridModel_, &db::DatasetModel::titleClicked, this,
                   [this](int, const QString& fieldName) { DBGrid1TitleClick(fieldName); });
    ui::connectGuarded(Pesquisar1, &QAction::triggered, this, [this] {
        if (Pesquisar1->isEnabled())
            B_Pesquisa->click();
    });
    // Enter has two meanings. In the word field it starts a search, or does nothing when
    // WordSearch is off; anywhere else it accepts the current row.
    ui::connectGuarded(OK1, &QAction::triggered, this, [this] {
        if (Word_Search->hasFocus()) {
            if (WordSearch)
                B_Pesquisa->click();
            return;
        }
        B_OK->click();
    });
    ui::connectGuarded(Cancela1, &QAction::triggered, this, [this] { B_Cancela->click(); });
    // Moving the focus to the grid after the search means that the next Enter accepts a row
    // instead of searching again.
    ui::connectGuarded(Localizar1, &QAction::triggered, this, [this] {
        B_Pesquisa->click();
        if (isVisible())
            DBGrid1->setFocus();
    });
}

TF_PesquisaGlobal::~TF_PesquisaGlobal() = default;

// RadioButton1 is not tested: it, or no button checked at all, gives Contains.
WordSearchMode TF_PesquisaGlobal::searchMode() const
{
    if (RadioButton2->isChecked())
        return WordSearchMode::StartsWith;
    if (RadioButton3->isChecked())
        return WordSearchMode::EndsWith;
    return WordSearchMode::Contains;
}

// The query needs a parameter named WordSearch whenever the WordSearch flag is set.
void TF_PesquisaGlobal::bindWordSearch()
{
    db::Param& p = Query.paramByName(QStringLiteral("WordSearch"));
    p.setAsString(wordSearchPattern(Word_Search->text(), searchMode()));
}

QVariant TF_PesquisaGlobal::Open()
{
    // Declared first so that its destructor closes the query on every way out: acceptance, cancel
    // or an exception. The result is copied before that happens.
    struct CloseAfter {
        db::Query& q;
        ~CloseAfter() { q.close(); }
    } closeAfter{Query};

    // the search state is prepared and the query opened before the dialog shows, so that a
    // SELECT the database refuses fails here
    Pesquisar1->setEnabled(WordSearch);
    Localizar1->setEnabled(WordSearch);
    Word_Search->clear();
    Panel1->setVisible(WordSearch);
    // Binds after the field was cleared, so a reused dialog starts with an empty search text and
    // not with the word of its last use.
    if (WordSearch)
        bindWordSearch();
    Query.close();
    Query.open();

    // An invalid QVariant tells the caller that the user cancelled. Results is replaced only after
    // an acceptance, so after a cancel it still holds the earlier row.
    if (ShowModal() != QDialog::Accepted)
        return QVariant();
    const QVariant result = columnValue(Query, ResultField);
    // Keeps every column in the query's order, so GetResults(1) is the first one.
    Results.clear();
    for (int i = 0; i < Query.fieldCount(); ++i)
        Results << Query.field(i).value();
    return result;
}

// The index starts at 1, but the error message shows it counted from 0: with three results,
// GetResults(4) reports 3 and GetResults(0) reports -1.
QVariant TF_PesquisaGlobal::GetResults(int index) const
{
    if (index < 1 || index > Results.size())
        throw Error(QStringLiteral("Índice da lista fora dos limites (%1)").arg(index - 1));
    return Results[index - 1];
}

void TF_PesquisaGlobal::B_PesquisaClick(QObject* /*Sender*/)
{
    if (!WordSearch)
        return;
    // The object lasts until the end of the method, so it covers the reopening of the query.
    WaitCursor wait;
    bindWordSearch();
    // Closing first makes open() run the query again with the newly bound word.
    Query.close();
    Query.open();
}

void TF_PesquisaGlobal::B_OKClick(QObject* /*Sender*/) { done(QDialog::Accepted); }

void TF_PesquisaGlobal::B_CancelaClick(QObject* /*Sender*/) { done(QDialog::Rejected); }

void TF_PesquisaGlobal::DBGrid1DblClick(QObject* /*Sender*/) { B_OK->click(); }

// A column without a field name, or a query that is not open, leaves the order as it is.
void TF_PesquisaGlobal::DBGrid1TitleClick(const QString& fieldName)
{
    if (!fieldName.isEmpty() && Query.active())
        ordenaGridPesquisa(Query, fieldName);
}

// The starting focus decides what the first Enter does: search when there is a word field, accept
// the current row otherwise.
void TF_PesquisaGlobal::FormShow(QObject* Sender)
{
    FramedForm::FormShow(Sender);
    if (WordSearch)
        Word_Search->setFocus();
    else
        DBGrid1->setFocus();
}

} // namespace kavro::framework
