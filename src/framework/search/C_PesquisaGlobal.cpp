/*
 * Runs a modal search over a SELECT the caller has already placed in Query. Open sets up the
 * search widgets, binds the text if WordSearch is on, opens the query and then shows the dialog;
 * each later search binds again and reopens the same query. On OK the current row is copied into
 * Results, which GetResults reads after the query has been closed.
 */
#include "framework/search/C_PesquisaGlobal.h"

#include "framework/widgets/DBGrid.h"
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
    : SearchDialogBase(parent), ui_(std::make_unique<Ui::TF_PesquisaGlobal>())
{
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    Query.setParent(this);
    Query.setObjectName(QStringLiteral("Query"));
    ui_->setupUi(clientArea());
    B_Pesquisa = ui_->B_Pesquisa;
    resize(560, 400);
    attachWidgets(B_Pesquisa);
    // each result's columns as wide as their texts; the last one takes the room left
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    connect(gridModel(), &QAbstractItemModel::modelReset, DBGrid1, [this] { DBGrid1->resizeColumnsToContents(); });
}

TF_PesquisaGlobal::~TF_PesquisaGlobal() = default;

// Empty because the kind of match comes from the radio buttons, not from an operator list. The
// list is static since a reference to it is returned.
const QStringList& TF_PesquisaGlobal::operators() const
{
    static const QStringList none;
    return none;
}

WordSearchMode TF_PesquisaGlobal::searchMode() const
{
    if (RadioButton2->isChecked())
        return WordSearchMode::StartsWith;
    if (RadioButton3->isChecked())
        return WordSearchMode::EndsWith;
    // Also the answer when no radio button is checked.
    return WordSearchMode::Contains;
}

void TF_PesquisaGlobal::bindWordSearch()
{
    db::Param& p = Query.paramByName(QStringLiteral("WordSearch"));
    p.setAsString(wordSearchPattern(Word_Search->text(), searchMode()));
}

QVariant TF_PesquisaGlobal::Open()
{
    // Closes the query on every way out, including cancel and an exception from opening it. The
    // returned value and Results are filled before this runs.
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
    if (WordSearch)
        bindWordSearch();
    Query.close();
    Query.open();

    if (ShowModal() != QDialog::Accepted)
        return QVariant();
    const QVariant result = columnValue(Query, ResultField);
    // Reached only after OK, so a cancelled dialog leaves the row of the previous OK in Results.
    Results.clear();
    for (int i = 0; i < Query.fieldCount(); ++i)
        Results << Query.field(i).value();
    return result;
}

QVariant TF_PesquisaGlobal::GetResults(int index) const
{
    // With three columns, 1 to 3 are valid; 4 throws and the message shows the zero-based 3.
    if (index < 1 || index > Results.size())
        throw Error(QStringLiteral("Índice da lista fora dos limites (%1)").arg(index - 1));
    return Results[index - 1];
}

void TF_PesquisaGlobal::B_PesquisaClick(QObject* /*Sender*/)
{
    if (!WordSearch)
        return;
    WaitCursor wait;
    bindWordSearch();
    // An open query has to be closed first so that opening it runs the SELECT with the new text.
    Query.close();
    Query.open();
}

void TF_PesquisaGlobal::DBGrid1TitleClick(const QString& fieldName)
{
    if (!fieldName.isEmpty() && Query.active())
        ordenaGridPesquisa(Query, fieldName);
}

void TF_PesquisaGlobal::FormShow(QObject* Sender)
{
    SearchDialogBase::FormShow(Sender);
    if (WordSearch)
        Word_Search->setFocus();
    else
        DBGrid1->setFocus();
}

} // namespace kavro::framework
