/*
 * Searches a caller's SELECT with an optional active/inactive filter and optional ticking of
 * several rows. The caller fills parametrosPesquisa and calls Open, which runs the query once to
 * learn its columns, sets up the widgets and then searches through B_LocalizaClick. That search
 * may already accept a single row, in which case the dialog is never shown. resultadoPesquisa
 * turns the final rows into the returned list, after which the parameters are reset and the query
 * is closed.
 */
#include "framework/search/C_PesquisaGlobal5Report.h"

#include "framework/filter/BrowseSqlConvention.h"
#include "platform/ui/EventGuard.h"
#include "framework/search/SearchQuery.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/ui/DialogService.h"

#include "ui_C_PesquisaGlobal5Report.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>

namespace kavro::framework {

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

namespace {

// Column that holds the tick of each row: 1 is ticked, other values are not.
const QString kSel = QStringLiteral("SEL");

// Inactive rows in red; the selected row white on dark blue (the view's palette).
class ActiveRowDelegate : public QStyledItemDelegate {
public:
    ActiveRowDelegate(const TF_PesquisaGlobal5Report* dialog, QObject* parent)
        : QStyledItemDelegate(parent), dialog_(dialog) {}

protected:
    // The view's row number is passed on as a row of Query, so the view has to list the rows in
    // the query's order.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base call fills the option from the model and may set the text colour, so the
        // override comes after it.
        QStyledItemDelegate::initStyleOption(option, index);
        option->palette.setColor(QPalette::Text, dialog_->linhaInativa(index.row()) ? Qt::red : Qt::black);
    }

private:
    const TF_PesquisaGlobal5Report* dialog_;
};

QString fieldText(db::Field& f) { return f.formatValue(f.value(), false); }

} // namespace

// Single selection returns the text of every column of the current row; multiple selection returns
// one column, resultField, for each ticked row. An inactive query, or an empty one in single
// selection, gives an empty list.
QStringList resultadoPesquisa(db::Query& query, bool multiSelect, int resultField)
{
    QStringList out;
    if (!query.active())
        return out;
    query.checkBrowseMode();
    if (!multiSelect) {
        if (query.isEmpty())
            return out;
        for (int i = 0; i < query.fieldCount(); ++i)
            out << fieldText(query.field(i));
        return out;
    }
    // resultField counts from zero: with four fields, 0 to 3 pass and 4 throws.
    if (resultField < 0 || resultField >= query.fieldCount())
        throw Error(QStringLiteral("Índice da lista fora dos limites (%1)").arg(resultField));
    // A lone row counts as chosen even without a tick, which lets a search with one hit be
    // confirmed automatically.
    if (query.recordCount() == 1) {
        query.first();
        out << fieldText(query.field(resultField));
        return out;
    }
    db::Field& sel = query.fieldByName(kSel);
    // recNo counts from one and moveTo from zero, so record 3 is restored with moveTo(2). A recNo
    // of 0 gives -1 and no move back.
    const int keep = query.recNo() - 1;
    for (int row = 0; row < query.recordCount(); ++row) {
        query.moveTo(row);
        if (db::convert::toLargeInt(sel.value()) == 1)
            out << fieldText(query.field(resultField));
    }
    if (keep >= 0)
        query.moveTo(keep);
    return out;
}

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent)
    : SearchDialogBase(parent), ui_(std::make_unique<Ui::TF_PesquisaGlobal5Report>())
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    ui_->setupUi(clientArea());
    B_Localiza = ui_->B_Localiza;
    pnlAtivo = ui_->pnlAtivo;
    chkAtivos = ui_->chkAtivos;
    chkInativos = ui_->chkInativos;
    pnlMultiplasSelecao = ui_->pnlMultiplasSelecao;
    b_SelecionarTodos = ui_->b_SelecionarTodos;
    b_DesmarcarTodos = ui_->b_DesmarcarTodos;
    b_InverterSelecao = ui_->b_InverterSelecao;
    cxGrid1DBTableView1 = ui_->cxGrid1DBTableView1;
    resize(700, 460);

    // ticks change only the rows in memory: cached updates that are never applied
    Query.setCachedUpdates(true);
    SearchLayout layout;
    layout.searchButton = B_Localiza;
    layout.grid = cxGrid1DBTableView1;
    // The grid must accept edits for the ticks; showGridColumns makes the other columns read-only.
    layout.readOnlyGrid = false;
    layout.panelMenu = false;
    layout.searchActionName = QStringLiteral("Localizar1");
    layout.searchActionCaption = QStringLiteral("&Localizar");
    attachWidgets(layout);
    cxGrid1DBTableView1->setItemDelegate(new ActiveRowDelegate(this, cxGrid1DBTableView1));
    QPalette pal = cxGrid1DBTableView1->palette();
    pal.setColor(QPalette::Highlight, QColor(10, 36, 106));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    cxGrid1DBTableView1->setPalette(pal);

    ui::connectGuarded(chkAtivos, &QCheckBox::clicked, this, [this] { chkAtivosClick(chkAtivos); });
    ui::connectGuarded(chkInativos, &QCheckBox::clicked, this, [this] { chkInativosClick(chkInativos); });
    ui::connectGuarded(b_SelecionarTodos, &QToolButton::clicked, this, [this] { b_SelecionarTodosClick(b_SelecionarTodos); });
    ui::connectGuarded(b_DesmarcarTodos, &QToolButton::clicked, this, [this] { b_DesmarcarTodosClick(b_DesmarcarTodos); });
    ui::connectGuarded(b_InverterSelecao, &QToolButton::clicked, this, [this] { b_InverterSelecaoClick(b_InverterSelecao); });
    ui::connectGuarded(Word_Search, &QLineEdit::textChanged, this, [this] { Word_SearchChange(Word_Search); });
}

TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report() = default;

void TF_PesquisaGlobal5Report::resetParametros() { parametrosPesquisa = TParametrosPesquisa(); }

// Tells the delegate which rows to paint as inactive: those whose active column reads as anything
// but "1". Without an active filter, a matching column or a valid row, nothing is marked.
bool TF_PesquisaGlobal5Report::linhaInativa(int row) const
{
    if (!activeFilter_ || activeField_.isEmpty() || !Query.active() || row < 0 || row >= Query.recordCount())
        return false;
    const db::Field* f = Query.findField(activeField_);
    return f && db::convert::toString(Query.valueAt(row, f->index())) != QLatin1String("1");
}

// Hides the active column, and the tick column unless several rows may be chosen. It relies on
// activeField_ and searchable_, so Open fills both first.
void TF_PesquisaGlobal5Report::showGridColumns()
{
    std::vector<db::DatasetColumn> columns;
    for (const QString& name : Query.fieldNames()) {
        const bool sel = name.compare(kSel, Qt::CaseInsensitive) == 0;
        if (sel && !multi_)
            continue;
        if (!activeField_.isEmpty() && name.compare(activeField_, Qt::CaseInsensitive) == 0)
            continue;
        db::DatasetColumn c;
        c.fieldName = name;
        if (sel) {
            c.checkBox = true;
            c.title = QStringLiteral(" ");
        } else {
            c.readOnly = true;
        }
        columns.push_back(c);
    }
    gridModel()->setColumns(std::move(columns));
    QHeaderView* header = cxGrid1DBTableView1->horizontalHeader();
    // Up to three searchable columns share the grid's width; from four on, each is as wide as its
    // contents.
    header->setSectionResizeMode(searchable_.size() > 3 ? QHeaderView::ResizeToContents : QHeaderView::Stretch);
}

std::optional<QStringList> TF_PesquisaGlobal5Report::Open()
{
    // Runs on every exit, exceptions included, so the caller has to fill parametrosPesquisa again
    // before each Open. The result list is built before the reset.
    struct Finish {
        TF_PesquisaGlobal5Report& d;
        ~Finish()
        {
            d.resetParametros();
            d.Query.close();
        }
    } finish{*this};

    // A reference, so the active column name assigned below is visible through p as well.
    const TParametrosPesquisa& p = parametrosPesquisa;
    multi_ = p.utilizaMultiplasSelecao;
    pnlMultiplasSelecao->setVisible(multi_);

    // A plain text match on the SELECT, not a check of its columns. If no column has this name,
    // activeField_ stays empty and activeColumnSql falls back to the name itself.
    if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(QLatin1String("ATIVO")))
        parametrosPesquisa.nomeCampoAtivo = QStringLiteral("ATIVO");
    activeFilter_ = !p.nomeCampoAtivo.isEmpty();
    pnlAtivo->setVisible(activeFilter_);
    chkAtivos->setVisible(activeFilter_ && !p.EscondeCheckAtivoInativo);
    chkInativos->setVisible(activeFilter_ && !p.EscondeCheckAtivoInativo);

    if (p.Sql.trimmed().isEmpty())
        throw Error(QStringLiteral("Informe a instrução SQL da pesquisa."));
    activeField_.clear();
    // This first run supplies the column names for the combo box and grid; B_LocalizaClick then
    // rebuilds the SQL with the filter.
    Query.close();
    Query.sql() = wrapReportSearchSql(p.Sql);
    Query.open();

    searchable_.clear();
    for (const QString& name : Query.fieldNames()) {
        if (activeFilter_ && name.toUpper() == p.nomeCampoAtivo.toUpper()) {
            // Keeps the query's own spelling, because activeColumnSql quotes this name.
            activeField_ = name;
            continue;
        }
        if (name.compare(kSel, Qt::CaseInsensitive) == 0)
            continue;
        searchable_ << name;
    }
    ComboBox1->clear();
    ComboBox1->addItems(searchable_);
    // DefaultField counts from one: 2 selects index 1. An empty value gives -1 and 9 of four
    // columns gives 8, and both fall back to the first column; with no columns the index is -1.
    const int field = p.DefaultField.toInt() - 1;
    ComboBox1->setCurrentIndex(field >= 0 && field < ComboBox1->count() ? field : (ComboBox1->count() ? 0 : -1));
    const int op = p.DefaultOperator.toInt() - 1;
    // An operator out of range leaves the current choice in place.
    if (op >= 0 && op < ComboBox2->count())
        ComboBox2->setCurrentIndex(op);
    showGridColumns();
    Word_SearchChange(Word_Search);

    // the dialog opens on the active rows, and a single row is the answer at once
    chkInativos->setChecked(false);
    // setChecked does not emit clicked, so the check box handlers stay quiet and only the explicit
    // search below runs.
    chkAtivos->setChecked(true);
    // Cleared before the search, since a single hit sets it through B_OK while the dialog is still
    // hidden.
    accepted_ = false;
    B_LocalizaClick(this);
    if (!accepted_) {
        if (ShowModal() != QDialog::Accepted)
            return std::nullopt;
    }
    // ResultField is used as a zero-based index, whereas DefaultField counts from one.
    return resultadoPesquisa(Query, multi_, parametrosPesquisa.ResultField.toInt());
}

QString TF_PesquisaGlobal5Report::activeColumnSql() const
{
    if (!activeField_.isEmpty())
        return quotedIdentifier(activeField_);
    // a name the query does not have: the database says so
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*$"));
    // This name enters the SQL unquoted, so only a plain identifier passes: ATIVO is accepted,
    // while A.ATIVO throws because of the dot.
    const QString name = parametrosPesquisa.nomeCampoAtivo;
    if (!plain.match(name).hasMatch())
        throw Error(QStringLiteral("Campo '%1' não encontrado").arg(name));
    return name;
}

void TF_PesquisaGlobal5Report::B_LocalizaClick(QObject* /*Sender*/)
{
    // With neither box ticked there is no situation to search for, so the rows already shown stay.
    if (activeFilter_ && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        ui::dialogs().information(QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
        return;
    }
    QStringList lastLines;
    if (activeFilter_) {
        // One box ticked adds a condition, for example AND "ATIVO" = 1; with both ticked a blank
        // line goes in and rows of both kinds remain.
        if (chkAtivos->isChecked() && !chkInativos->isChecked())
            lastLines << QStringLiteral(" AND ") + activeColumnSql() + QStringLiteral(" = 1 ");
        else if (chkInativos->isChecked() && !chkAtivos->isChecked())
            lastLines << QStringLiteral(" AND ") + activeColumnSql() + QStringLiteral(" = 0 ");
        else
            lastLines << QString();
    }
    Query.close();
    // Starts again from the caller's SELECT each time, so conditions of earlier searches do not
    // pile up.
    Query.sql() = wrapReportSearchSql(parametrosPesquisa.Sql);
    if (ComboBox1->currentText().isEmpty()) {
        // nothing to search by: the active filter alone
        QStringList lines = Query.sql();
        // The always-true condition gives the line that starts with AND something to follow.
        replaceSearchFilter(lines, QStringLiteral("WHERE 1 = 1"));
        Query.sql() = lines << lastLines;
        WaitCursor wait;
        Query.open();
    } else {
        applySearch(Query, ComboBox1->currentText(), ComboBox2->currentText(), Word_Search->text(), caseMode(),
                    lastLines);
    }
    // A single row is confirmed at once, also when the search came from clicking a check box. No
    // rows leaves the dialog as it is.
    if (Query.recordCount() == 1)
        B_OK->click();
    else if (Query.recordCount() > 1)
        Query.first();
}

void TF_PesquisaGlobal5Report::B_OKClick(QObject* /*Sender*/)
{
    accepted_ = true;
    // During Open's first search the dialog is not visible, so there is nothing to end and
    // accepted_ alone carries the answer.
    if (isVisible())
        done(QDialog::Accepted);
}

void TF_PesquisaGlobal5Report::chkAtivosClick(QObject* Sender) { B_LocalizaClick(Sender); }

void TF_PesquisaGlobal5Report::chkInativosClick(QObject* Sender) { B_LocalizaClick(Sender); }

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick(QObject* /*Sender*/)
{
    if (!Query.active() || Query.isEmpty())
        return;
    // Ticks the row before confirming, so it is returned together with the rows ticked earlier.
    if (multi_) {
        Query.edit();
        Query.fieldByName(kSel).setValue(1);
        Query.post();
    }
    B_OK->click();
}

// Writes mode into the tick of every row, or flips each tick when mode is negative: 1 becomes 0
// and any other value becomes 1. The row that was current is restored at the end.
void TF_PesquisaGlobal5Report::setTicks(int mode)
{
    if (!multi_ || !Query.active() || Query.isEmpty())
        return;
    Query.checkBrowseMode();
    const int keep = Query.recNo() - 1;
    db::Field& sel = Query.fieldByName(kSel);
    Query.disableControls();
    // Turns the controls back on even if an edit or post throws midway.
    struct Enable {
        db::Query& q;
        ~Enable() { q.enableControls(); }
    } enable{Query};
    for (int row = 0; row < Query.recordCount(); ++row) {
        Query.moveTo(row);
        const qlonglong now = db::convert::toLargeInt(sel.value());
        Query.edit();
        sel.setValue(mode < 0 ? (now == 1 ? 0 : 1) : mode);
        Query.post();
    }
    if (keep >= 0)
        Query.moveTo(keep);
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick(QObject* /*Sender*/) { setTicks(1); }

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick(QObject* /*Sender*/) { setTicks(0); }

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick(QObject* /*Sender*/) { setTicks(-1); }

void TF_PesquisaGlobal5Report::Word_SearchChange(QObject* /*Sender*/)
{
    // Affects only the button: Open calls the search handler directly, so its first search runs
    // with an empty text too.
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5Report::FormShow(QObject* Sender)
{
    SearchDialogBase::FormShow(Sender);
    Word_Search->setFocus();
    // The previous text stays in the field, selected so that typing replaces it.
    Word_Search->selectAll();
}

} // namespace kavro::framework
