// The three search dialogs on both databases: the wrapped SQL, each operator over a text, a number
// and a date column, bound values, the sort, and what each dialog answers.
#include "SearchTestSupport.h"
#include "framework/search/C_PesquisaGlobal.h"
#include "framework/search/C_PesquisaGlobal2.h"
#include "framework/search/C_PesquisaGlobal5.h"
#include "framework/search/C_PesquisaGlobal5Report.h"
#include "framework/widgets/DBGrid.h"
#include "framework/search/SearchDialogs.h"
#include "platform/db/DatasetModel.h"
#include "platform/ui/DialogService.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

namespace kavro::framework::test {
namespace {

// Runs the search dialogs against a small table and compares the rows, the generated SQL and the
// returned value. In most tests a script is registered first, then Open wraps or runs the SELECT
// and hands control to the script, which works the widgets and ends the dialog. The second and
// fifth dialogs take their settings as arguments to Open, while the first is set up through its
// members and its own Query. Closing a dialog also closes its query, so answers have to be taken
// before that. The last tests cover the title sort on a bare query and the creation and release of
// the shared dialogs.
const QString kSelect = QStringLiteral(
    "SELECT /*PRG #0001*/ ID \"Código\", NOME \"Nome\", VALOR \"Valor\", DATA \"Data\"\nFROM KAVRO.TESTE_P");

class PesquisaGlobalDb : public SearchDbTest {};

// For searches without an ORDER BY, where the database may return the rows in any order and only
// the set of codes matters.
QList<int> sorted(QList<int> l)
{
    std::sort(l.begin(), l.end());
    return l;
}

// Runs a search of a dialog of the second or fifth generation and answers the ids it shows.
template <typename Dialog>
QList<int> search(Dialog& d, QPushButton* button, const QString& column, const QString& op, const QString& text,
                  QRadioButton* caseButton)
{
    caseButton->setChecked(true);
    d.ComboBox1->setCurrentText(column);
    d.ComboBox2->setCurrentText(op);
    d.Word_Search->setText(text);
    // The inputs are set before this single click, so one query runs with the complete combination
    // of column, operator and text.
    button->click();
    return sorted(SearchDbTest::ids(d.Query, QStringLiteral("Código")));
}

TEST_P(PesquisaGlobalDb, EveryOperatorOverTextNumberAndDate)
{
    // The three partial operators treat numbers and dates as displayed text, so "10/" finds a day,
    // while the comparisons use real values and "200,00" equals 200. The row with code 5 has no
    // name and is missing even from "<>", because a comparison with NULL is not true.
    const struct {
        const char* column;
        const char* op;
        const char* text;
        QList<int> expected;
    } cases[] = {
        {"Nome", "Contendo", "alfa", {1, 3}},
        {"Nome", "Iniciado", "alfa", {1}},
        {"Nome", "Finalizado", "alfa", {3}},
        {"Nome", "=", "DELTA", {4}},
        {"Nome", "<", "b", {1}},
        {"Nome", "<=", "beta d'água", {1, 2}},
        {"Nome", ">", "delta", {3}},
        {"Nome", ">=", "delta", {3, 4}},
        {"Nome", "<>", "delta", {1, 2, 3}},
        {"Valor", "Contendo", "0", {1, 2, 3}},
        {"Valor", "Iniciado", "1", {1, 4}},
        {"Valor", "Finalizado", "5", {1, 3}},
        {"Valor", "=", "200", {2}},
        {"Valor", "<", "12", {1}},
        {"Valor", "<=", "12", {1, 4}},
        {"Valor", ">", "200", {3}},
        {"Valor", ">=", "200,00", {2, 3}},
        {"Valor", "<>", "12", {1, 2, 3}},
        {"Data", "Contendo", "/2026", {1, 2, 3}},
        {"Data", "Iniciado", "10/", {1}},
        {"Data", "Finalizado", "2025", {4}},
        {"Data", "=", "15/02/2026", {2}},
        {"Data", "<", "01/01/2026", {4}},
        {"Data", "<=", "10/01/2026", {1, 4}},
        {"Data", ">", "15/02/2026", {3}},
        {"Data", ">=", "15/02/2026", {2, 3}},
        {"Data", "<>", "15/02/2026", {1, 3, 4}},
    };
    ui::ScopedScriptedDialogs dialogs;
    auto d = makeOwnedForm<TF_PesquisaGlobal2>();
    // The checks live inside the script, so without this flag a dialog that was not shown would
    // let the test pass with nothing compared.
    bool ran = false;
    dialogs.answerDialog<TF_PesquisaGlobal2>([&](TF_PesquisaGlobal2& f) {
        ran = true;
        // The cases share one open dialog, so each search must fully replace the condition of the
        // one before; a leftover filter would shrink the next result.
        for (const auto& c : cases)
            EXPECT_EQ(search(f, f.B_Pesquisa, QString::fromUtf8(c.column), QString::fromUtf8(c.op),
                             QString::fromUtf8(c.text), f.RadioButton1),
                      c.expected)
                << c.column << " " << c.op << " " << c.text;
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(d->Open(kSelect, 1, 2, 1, pgWordSearch).isValid());
    EXPECT_TRUE(ran);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_FALSE(d->Query.active());
}

TEST_P(PesquisaGlobalDb, WrappedTextSearchAndSortOfTheSecondDialog)
{
    ui::ScopedScriptedDialogs dialogs;
    auto d = makeOwnedForm<TF_PesquisaGlobal2>();
    dialogs.answerDialog<TF_PesquisaGlobal2>([&](TF_PesquisaGlobal2& f) {
        // kSelect contains a line break, so it fills two entries of the list, and the wrapper puts
        // the two clause markers behind them as fixed places for WHERE and ORDER BY.
        const QStringList wrapped{"SELECT * FROM (",
                                  "SELECT /*PRG #0001*/ ID \"Código\", NOME \"Nome\", VALOR \"Valor\", DATA \"Data\"",
                                  "FROM KAVRO.TESTE_P", ") X", "/* Clausula WHERE */", "/* Clausula ORDER BY */"};
        EXPECT_EQ(f.Query.sql(), wrapped);
        EXPECT_EQ(f.Query.recordCount(), 5);
        // DefaultField 2 and DefaultOperator 1 preselect "Nome" and "Contendo"
        EXPECT_EQ(f.ComboBox1->currentText(), QStringLiteral("Nome"));
        EXPECT_EQ(f.ComboBox2->currentText(), QStringLiteral("Contendo"));
        f.Word_Search->setText(QStringLiteral("a"));
        f.B_Pesquisa->click();
        // The signal is raised directly in place of a click on the column title. The sort it sets
        // has to survive the next search.
        emit f.gridModel()->titleClicked(0, QStringLiteral("Código"));
        f.ComboBox2->setCurrentText(QStringLiteral("Contendo"));
        f.Word_Search->setText(QStringLiteral("alfa"));
        f.B_Pesquisa->click();
        // Skipping the first four entries leaves the clauses. Two searches have run, yet there is
        // one WHERE line, so the second replaced the first.
        EXPECT_EQ(f.Query.sql().mid(4), (QStringList{"/* Clausula WHERE */",
                                                     "WHERE Upper(\"Nome\") LIKE :ValorPesquisa",
                                                     "/* Clausula ORDER BY */", "ORDER BY \"Código\""}));
        EXPECT_EQ(ids(f.Query, QStringLiteral("Código")), (QList<int>{1, 3}));
        // the current row is the answer
        f.Query.moveTo(1);
        f.B_OK->click();
        return f.result();
    });
    // Row index 1 of the codes 1, 3 is code 3, and result column 2 is its name.
    EXPECT_EQ(d->Open(kSelect, 2, 2, 1, pgWordSearch).toString(), QStringLiteral("GAMA ALFA"));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(" | ").toStdString();
}

TEST_P(PesquisaGlobalDb, AQuoteInTheSearchIsFoundAsTyped)
{
    ui::ScopedScriptedDialogs dialogs;
    auto d = makeOwnedForm<TF_PesquisaGlobal2>();
    dialogs.answerDialog<TF_PesquisaGlobal2>([&](TF_PesquisaGlobal2& f) {
        // This search and the two after it use a different operator and a different radio button
        // each; the apostrophe must not disturb any of them.
        EXPECT_EQ(search(f, f.B_Pesquisa, QStringLiteral("Nome"), QStringLiteral("Contendo"),
                         QStringLiteral("d'água"), f.RadioButton1),
                  QList<int>{2});
        EXPECT_EQ(search(f, f.B_Pesquisa, QStringLiteral("Nome"), QStringLiteral("="), QStringLiteral("Beta d'Água"),
                         f.RadioButton3),
                  QList<int>{2});
        EXPECT_EQ(search(f, f.B_Pesquisa, QStringLiteral("Nome"), QStringLiteral("Iniciado"), QStringLiteral("beta d'"),
                         f.RadioButton2),
                  QList<int>{2});
        // The typed text belongs in a bound parameter. Finding it, or a single quote, in the SQL
        // would mean that it had been written into the statement.
        EXPECT_FALSE(f.Query.sqlText().contains(QStringLiteral("beta")));
        EXPECT_FALSE(f.Query.sqlText().contains(QLatin1Char('\'')));
        return int(QDialog::Rejected);
    });
    d->Open(kSelect, 1, 2, 1, pgWordSearch);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(" | ").toStdString();
}

TEST_P(PesquisaGlobalDb, AValueTheColumnRefusesIsReportedAndTheDialogStays)
{
    ui::ScopedScriptedDialogs dialogs;
    auto d = makeOwnedForm<TF_PesquisaGlobal2>();
    dialogs.answerDialog<TF_PesquisaGlobal2>([&](TF_PesquisaGlobal2& f) {
        // "abc" cannot be turned into a number for the VALOR column, so the search fails before it
        // can replace the rows on show.
        search(f, f.B_Pesquisa, QStringLiteral("Valor"), QStringLiteral("<"), QStringLiteral("abc"), f.RadioButton1);
        EXPECT_TRUE(f.isVisible());
        // Five is the unfiltered count: the failed search leaves the earlier result in place
        // instead of an empty grid.
        EXPECT_EQ(f.Query.recordCount(), 5);
        return int(QDialog::Rejected);
    });
    d->Open(kSelect, 1, 2, 1, pgWordSearch);
    EXPECT_EQ(dialogs.texts().size(), 1);
}

TEST_P(PesquisaGlobalDb, FifthDialogOrdersHidesRowIdAndConfirmsASingleHit)
{
    ui::ScopedScriptedDialogs dialogs;
    auto d = makeOwnedForm<TF_PesquisaGlobal5>();
    // The first column is given the alias ROWID. The dialog hides a column by that name, but it
    // still counts in the column positions passed to Open.
    const QString select = QStringLiteral("SELECT ID ROWID, ID \"Código\", NOME \"Nome\" FROM KAVRO.TESTE_P");
    dialogs.answerDialog<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5& f) {
        EXPECT_EQ(f.Query.sql(), (QStringList{"SELECT * FROM (", select, ") X", "/* Clausula WHERE */",
                                              "/* Clausula ORDER BY */", "ORDER BY \"Código\""}));
        EXPECT_EQ(ids(f.Query, QStringLiteral("Código")), (QList<int>{1, 2, 3, 4, 5}));
        // no ROWID to see or to search by; DefaultOperator 1 is "Iniciado"
        EXPECT_EQ(f.ComboBox1->findText(QStringLiteral("ROWID"), Qt::MatchFixedString), -1);
        EXPECT_EQ(f.ComboBox1->count(), 2);
        EXPECT_EQ(f.gridModel()->columnOfField(QStringLiteral("ROWID")), -1);
        EXPECT_EQ(f.gridModel()->columnCount(), 2);
        EXPECT_EQ(f.ComboBox2->currentText(), QStringLiteral("Iniciado"));
        EXPECT_EQ(f.ComboBox1->currentText(), QStringLiteral("Nome"));
        // The button stays disabled while there is no search text, and the typed word below
        // enables it.
        EXPECT_FALSE(f.B_Localiza->isEnabled());
        // several hits: the dialog stays on the first row
        f.Word_Search->setText(QStringLiteral("  "));
        f.ComboBox2->setCurrentText(QStringLiteral("Contendo"));
        f.Word_Search->setText(QStringLiteral("ALFA"));
        EXPECT_TRUE(f.B_Localiza->isEnabled());
        // "ALFA" is contained in the names of codes 1 and 3, so there is a choice to make and the
        // dialog must not answer by itself.
        f.B_Localiza->click();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.Query.recNo(), 1);
        // one hit: answered at once
        f.ComboBox2->setCurrentText(QStringLiteral("Iniciado"));
        f.Word_Search->setText(QStringLiteral("delt"));
        // Only code 4 starts with "delt", and a single hit closes the dialog without a click on
        // OK.
        f.B_Localiza->click();
        EXPECT_FALSE(f.isVisible());
        return f.result();
    });
    // With ROWID as column 1, result column 2 is "Código" and default column 3 is "Nome". The sort
    // name is passed with spaces around it and must still give ORDER BY "Código" without them.
    EXPECT_EQ(d->Open(select, 2, 3, 1, pgWordSearch, QStringLiteral(" Código ")).toInt(), 4);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(" | ").toStdString();
}

TEST_P(PesquisaGlobalDb, CancelAndResultBeyondTheColumns)
{
    ui::ScopedScriptedDialogs dialogs;
    auto d2 = makeOwnedForm<TF_PesquisaGlobal2>();
    auto d5 = makeOwnedForm<TF_PesquisaGlobal5>();
    // No answer has been scripted yet, so both dialogs end as cancelled and return an invalid
    // value.
    EXPECT_FALSE(d2->Open(kSelect, 1, 1, 1, pgSingle).isValid());
    EXPECT_FALSE(d5->Open(kSelect, 1, 1, 1, pgSingle).isValid());
    // pgSingle opens the dialog without its search panel, unlike the pgWordSearch used in the
    // other tests.
    EXPECT_FALSE(d2->Panel1->isVisibleTo(d2.get()));

    dialogs.answerDialog(QString(), [](QDialog& f) { return int(QDialog::Accepted); });
    // The dialog is accepted, but kSelect has four columns, so fetching column 9 must throw, and
    // the query must be closed all the same.
    EXPECT_THROW(d5->Open(kSelect, 9, 1, 1, pgSingle), Error);
    EXPECT_FALSE(d5->Query.active());
    // a SELECT the database refuses fails before the dialog shows
    const size_t shown = dialogs.dialogsRun().size();
    // The number of dialogs run is compared before and after, because the exception alone would
    // not show whether the user had seen an empty dialog.
    EXPECT_THROW(d2->Open(QStringLiteral("SELECT NADA FROM KAVRO.TESTE_P"), 1, 1, 1, pgWordSearch), DatabaseError);
    EXPECT_EQ(dialogs.dialogsRun().size(), shown);
}

TEST_P(PesquisaGlobalDb, FirstDialogBindsWordSearchAndSortsByTitle)
{
    ui::ScopedScriptedDialogs dialogs;
    auto d = makeOwnedForm<TF_PesquisaGlobal>();
    // This dialog does not wrap the SELECT: the caller supplies the whole statement, including the
    // :WordSearch parameter that the dialog fills.
    d->Query.sql() = QStringList{QStringLiteral("SELECT ID \"Código\", NOME \"Nome\" FROM KAVRO.TESTE_P"),
                                 QStringLiteral(" WHERE UPPER(NOME) LIKE :WordSearch ")};
    d->ResultField = 1;
    d->WordSearch = true;
    dialogs.answerDialog<TF_PesquisaGlobal>([&](TF_PesquisaGlobal& f) {
        // an empty text finds every named row
        EXPECT_EQ(sorted(ids(f.Query, QStringLiteral("Código"))), (QList<int>{1, 2, 3, 4}));
        // The three buttons choose containing, starting with and ending with. The column is
        // compared in upper case, so the typed text has to be raised too, accents included, for
        // "d'á" to find code 2. The spaces in " alfa " are dropped, or no name would end with it.
        const struct {
            QRadioButton* mode;
            const char* text;
            QList<int> expected;
        } cases[] = {{f.RadioButton1, "alfa", {1, 3}}, {f.RadioButton2, "alfa", {1}}, {f.RadioButton3, " alfa ", {3}},
                     {f.RadioButton1, "d'á", {2}}};
        for (const auto& c : cases) {
            c.mode->setChecked(true);
            f.Word_Search->setText(QString::fromUtf8(c.text));
            f.B_Pesquisa->click();
            EXPECT_EQ(sorted(ids(f.Query, QStringLiteral("Código"))), c.expected) << c.text;
        }
        f.RadioButton1->setChecked(true);
        f.Word_Search->setText(QString());
        f.B_Pesquisa->click();
        // the title sort: ascending, descending, ascending; the filter and its value stay
        const QList<QList<int>> orders{{1, 2, 3, 4}, {4, 3, 2, 1}, {1, 2, 3, 4}};
        // Repeated clicks on the same title switch the direction, so the third round must match
        // the first.
        for (const QList<int>& order : orders) {
            f.DBGrid1TitleClick(QStringLiteral("Código"));
            EXPECT_EQ(ids(f.Query, QStringLiteral("Código")), order);
            // A count of one shows that each click replaces the previous sort; a second clause
            // would make the statement invalid.
            EXPECT_EQ(f.Query.sqlText().count(QStringLiteral("order by")), 1);
        }
        EXPECT_TRUE(f.Query.sqlText().contains(QStringLiteral(" where UPPER(NOME) LIKE :WordSearch order by \"Código\" ASC /* ORDER ASC */")));
        // The last sort was ascending, so index 2 is code 3, which Open then returns as column 1.
        f.Query.moveTo(2);
        f.B_OK->click();
        return f.result();
    });
    EXPECT_EQ(d->Open().toInt(), 3);
    // The query is already closed here, so GetResults must answer from values kept when the dialog
    // was accepted. The SELECT has two columns, which makes 3 out of range.
    EXPECT_EQ(d->GetResults(2).toString(), QStringLiteral("GAMA ALFA"));
    EXPECT_THROW(d->GetResults(3), Error);
    EXPECT_FALSE(d->Query.active());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(" | ").toStdString();

    // cancel answers Null
    EXPECT_FALSE(d->Open().isValid());
}

TEST_P(PesquisaGlobalDb, FailingTitleSortPutsTheTextBack)
{
    ui::ScopedScriptedDialogs dialogs;
    db::Query q(db());
    // the cut at the first "order by" leaves the sub-select without its closing parenthesis
    q.sql() << "SELECT ID FROM KAVRO.TESTE_P WHERE ID IN (SELECT ID FROM KAVRO.TESTE_P ORDER BY ID)";
    q.open();
    // The text is copied while the query is open, so the test can compare both the statement and
    // the open state after the failed sort.
    const QStringList before = q.sql();
    // The helper shows its own message and then throws Abort, so callers need not report the
    // failure again. Before leaving it restores the old statement and has the query active with
    // it.
    EXPECT_THROW(ordenaGridPesquisa(q, QStringLiteral("ID")), Abort);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Erro no filtro!")});
    EXPECT_EQ(q.sql(), before);
    EXPECT_TRUE(q.active());
}

TEST(PesquisaGlobalSingletons, CreatedAtLoadAndFreedAtExit)
{
    // A plain TEST is enough, because creating the dialogs needs no database connection.
    criaDialogosPesquisa();
    EXPECT_NE(F_PesquisaGlobal, nullptr);
    EXPECT_NE(F_PesquisaGlobal2, nullptr);
    EXPECT_NE(F_PesquisaGlobal5, nullptr);
    EXPECT_NE(F_PesquisaGlobal5Report, nullptr);
    EXPECT_EQ(F_PesquisaGlobal2->windowTitle(), QStringLiteral("Pesquisa "));
    liberaDialogosPesquisa();
    // Release must also reset the global pointers, so later code can tell a freed dialog from a
    // live one.
    EXPECT_EQ(F_PesquisaGlobal, nullptr);
    EXPECT_EQ(F_PesquisaGlobal2, nullptr);
    EXPECT_EQ(F_PesquisaGlobal5, nullptr);
    EXPECT_EQ(F_PesquisaGlobal5Report, nullptr);
}

KAVRO_DB_TEST_SUITE(PesquisaGlobalDb);

} // namespace
} // namespace kavro::framework::test
