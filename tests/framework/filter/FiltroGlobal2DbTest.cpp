// The second-generation filter on both databases, as the browse form runs it: B_FiltroClick of
// TF_EntryGrid5 through the default browse hooks and the real TF_FiltroGlobal2, answered through the
// scripted dialog service, with the criteria rows the form keeps. The lines it writes between the
// markers, each operator, bound values, cleared and refused criteria, cancel.
#include "../search/SearchTestSupport.h"
#include "framework/forms/C_EntryGrid5.h"
#include "framework/filter/C_FiltroGlobal2.h"
#include "platform/ui/DialogService.h"

#include <QTableView>
#include <QToolButton>

namespace kavro::framework::test {
namespace {

// Each test presses the filter button of a real form and then looks at three things: the SQL lines
// of the list, the rows it shows and the criteria the form keeps. The dialog is answered by a
// callback queued beforehand. Whether the list was filtered is read from a count of its openings,
// because the rows alone can't tell a new opening from an untouched list.
class FiltroGlobal2Db : public SearchDbTest {
protected:
    void SetUp() override
    {
        SearchDbTest::SetUp();
        // A skip in the base SetUp returns from that function only, so this one has to stop by
        // itself before it uses the database.
        if (IsSkipped())
            return;
        form_.reset(makeForm<TF_EntryGrid5>());
        // The sort marker stands on a line of its own. The filter puts its lines in front of it,
        // so marker and ORDER BY stay the last two lines.
        form_->MainTable->sql() << "SELECT ID, NOME, VALOR, DATA FROM KAVRO.TESTE_P"
                                << "/* Clausula ORDER BY */"
                                << "ORDER BY ID";
        form_->MainTable->beforeOpen = [this](db::Query&) { ++opened_; };
        form_->FormShow(form_.get());
    }
    void TearDown() override
    {
        // The form and its query go first, while what the base class set up still exists.
        form_.reset();
        SearchDbTest::TearDown();
    }

    db::Query& list() { return *form_->MainTable; }
    // Gives the spelling the list itself has for the column. The rows and the expected SQL must
    // use it, since the filter quotes the names.
    QString name(const char* upper) const { return form_->MainTable->fieldByName(QString::fromLatin1(upper)).fieldName(); }
    TCriterioFiltro row(const char* k, const char* campo, const char* op, const char* v1 = "", const char* v2 = "")
    {
        return {QString::fromUtf8(k), name(campo), QString::fromUtf8(op), QString::fromUtf8(v1), QString::fromUtf8(v2)};
    }
    // B_FiltroClick with `rows` as the form's kept criteria; `rows` then holds the kept criteria.
    // True when the list was filtered anew (re-opened).
    bool filtraLista(ListaCriterios& rows)
    {
        form_->guardaCriterios(rows);
        const int before = opened_;
        // Copies the kept criteria back on leaving the function, also when B_FiltroClick throws.
        // That makes the check of the rows after an Abort a real one, not a look at the unchanged
        // input.
        struct Read {
            TF_EntryGrid5& form;
            ListaCriterios& rows;
            ~Read() { rows = form.criteriosGuardados(); }
        } read{*form_, rows};
        form_->B_FiltroClick(form_->B_Filtro);
        return opened_ > before;
    }
    // Filters with the rows, the user pressing OK at once.
    bool filter(ListaCriterios& rows, ui::ScriptedDialogService& dialogs)
    {
        // The answer must be queued before the click, because the dialog opens and closes inside
        // B_FiltroClick.
        dialogs.answerDialog<TF_FiltroGlobal2>([](TF_FiltroGlobal2& f) {
            f.B_OK->click();
            return f.result();
        });
        return filtraLista(rows);
    }

    FormPtr<TF_EntryGrid5> form_;
    // Goes up with each opening of the list; only the difference around a click is used.
    int opened_ = 0;
};

TEST_P(FiltroGlobal2Db, EveryOperatorOverTextNumberAndDate)
{
    // Values are typed as a user would: decimal comma, DD/MM/AAAA, a comma between the DENTRO
    // items. CONTENDO and INICIADO compare numbers and dates by their displayed text, so ",75" and
    // "15/02" match. ENTRE with an empty end finds nothing but is no error, NULO ignores its
    // value, and the connector of the first row has no effect.
    const struct {
        ListaCriterios rows;
        QList<int> expected;
    } cases[] = {
        {{row("E", "NOME", "IGUAL", "Beta d'Água")}, {2}},
        {{row("E", "VALOR", "DIFERENTE", "200")}, {1, 3, 4}},
        {{row("E", "VALOR", "MAIOR", "12")}, {2, 3}},
        {{row("E", "VALOR", "MAIOR IGUAL", "12,00")}, {2, 3, 4}},
        {{row("E", "DATA", "MENOR", "01/01/2026")}, {4}},
        {{row("E", "DATA", "MENOR IGUAL", "10/01/2026")}, {1, 4}},
        {{row("E", "NOME", "INICIADO", "GAMA")}, {3}},
        {{row("E", "NOME", "FINALIZADO", "ALFA")}, {3}},
        {{row("E", "NOME", "CONTENDO", " LT ")}, {1}},
        {{row("E", "VALOR", "CONTENDO", ",75")}, {3}},
        {{row("E", "DATA", "INICIADO", "15/02")}, {2}},
        {{row("E", "VALOR", "ENTRE", "10", "200")}, {1, 2, 4}},
        {{row("E", "VALOR", "ENTRE", "10", "")}, {}},
        {{row("E", "NOME", "DENTRO", "delta, ALFA LTDA")}, {1, 4}},
        {{row("E", "DATA", "DENTRO", "31/12/2025,20/03/2026")}, {3, 4}},
        {{row("E", "NOME", "NULO", "x")}, {5}},
        {{row("E", "NOME", "IGUAL", "delta"), row("OU", "DATA", "CONTENDO", "/03/")}, {3, 4}},
        {{row("OU", "VALOR", "MAIOR", "11"), row("E", "VALOR", "MENOR", "13")}, {4}},
    };
    ui::ScopedScriptedDialogs dialogs;
    for (const auto& c : cases) {
        // The filter writes the kept criteria into its argument, so a copy goes in and the case
        // stays as the reference.
        ListaCriterios rows = c.rows;
        EXPECT_TRUE(filter(rows, dialogs));
        EXPECT_EQ(ids(list()), c.expected) << list().sqlText().toStdString();
        // The rows are kept as typed, for instance " LT " with its blanks.
        EXPECT_EQ(rows, c.rows);
        // the sort part stays at the end
        EXPECT_EQ(list().sql().mid(list().sql().size() - 2), (QStringList{"/* Clausula ORDER BY */", "ORDER BY ID"}));
    }
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(" | ").toStdString();
}

TEST_P(FiltroGlobal2Db, LinesBetweenTheMarkersWithBoundValues)
{
    ui::ScopedScriptedDialogs dialogs;
    // Three values give three parameters: the first row uses pCriterio1, and ENTRE takes
    // pCriterio2 and pCriterio3.
    ListaCriterios rows{row("E", "NOME", "IGUAL", "Beta d'Água"), row("OU", "VALOR", "ENTRE", "1", "12")};
    ASSERT_TRUE(filter(rows, dialogs));
    // The same rows open the list again and replace the lines between the markers, so the WHERE
    // part does not pile up.
    ASSERT_TRUE(filter(rows, dialogs));   // a second filter replaces the first
    // Each criterion has its own line. The first has no connector, and OU is written as OR.
    EXPECT_EQ(list().sql(),
              (QStringList{"SELECT ID, NOME, VALOR, DATA FROM KAVRO.TESTE_P", "/* Clausula WHERE */", "WHERE ",
                           QStringLiteral("  \"%1\" = :pCriterio1").arg(name("NOME")),
                           QStringLiteral("OR  \"%1\" BETWEEN :pCriterio2 AND :pCriterio3").arg(name("VALOR")),
                           "/* Clausula ORDER BY */", "ORDER BY ID"}));
    EXPECT_EQ(list().paramByName(QStringLiteral("pCriterio1")).value(), QVariant(QStringLiteral("Beta d'Água")));
    // Row 2 comes from the name, rows 1 and 4 from the range 1 to 12.
    EXPECT_EQ(ids(list()), (QList<int>{1, 2, 4}));

    // no rows: the filter part goes, the sort part stays
    ListaCriterios none;
    ASSERT_TRUE(filter(none, dialogs));
    // With no criteria the WHERE marker goes too, which leaves the text the form started with.
    EXPECT_EQ(list().sql(),
              (QStringList{"SELECT ID, NOME, VALOR, DATA FROM KAVRO.TESTE_P", "/* Clausula ORDER BY */", "ORDER BY ID"}));
    EXPECT_EQ(list().recordCount(), 5);
}

// A refused criterion must leave the SQL, the rows shown and the kept criteria of the last good
// filter. Hence a valid filter is applied first and compared with after each refusal.
TEST_P(FiltroGlobal2Db, AnInvalidCriterionLeavesTheList)
{
    ui::ScopedScriptedDialogs dialogs;
    ListaCriterios applied{row("E", "VALOR", "MAIOR", "100")};
    ASSERT_TRUE(filter(applied, dialogs));
    const QStringList sql = list().sql();

    const ListaCriterios refused[] = {
        {row("E", "NOME", "IGUAL", "a"), row("AND", "NOME", "IGUAL", "b")},   // connector
        {row("E", "VALOR", "MENOR", "abc")},                                  // no number
    };
    for (const ListaCriterios& r : refused) {
        // Drops the messages of the round before, so that exactly one is expected in each.
        dialogs.clear();
        ListaCriterios rows = applied;
        dialogs.answerDialog<TF_FiltroGlobal2>([&](TF_FiltroGlobal2& f) {
            f.setCriterios(r);
            f.B_OK->click();
            return f.result();
        });
        EXPECT_FALSE(filtraLista(rows));
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Erro no Critério de Seleção!")});
        EXPECT_EQ(list().sql(), sql);
        EXPECT_EQ(ids(list()), (QList<int>{2, 3}));
        EXPECT_EQ(rows, applied);   // the kept rows stay
    }

    // a date that is no date: its message and a silent abort
    dialogs.clear();
    ListaCriterios rows = applied;
    dialogs.answerDialog<TF_FiltroGlobal2>([&](TF_FiltroGlobal2& f) {
        // February has no day 30: the text has the right shape, but the calendar refuses it.
        f.setCriterios({row("E", "DATA", "IGUAL", "30/02/2026")});
        f.B_OK->click();
        return f.result();
    });
    // Unlike the two cases above, this one leaves B_FiltroClick by an exception, so the code after
    // the click does not run.
    EXPECT_THROW(filtraLista(rows), Abort);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Data Inválida!\n\rFormato válido : DD/MM/AAAA")});
    EXPECT_EQ(list().sql(), sql);
    EXPECT_EQ(rows, applied);
}

TEST_P(FiltroGlobal2Db, CancelKeepsTheListAndTheRows)
{
    ui::ScopedScriptedDialogs dialogs;
    ListaCriterios applied{row("E", "NOME", "CONTENDO", "ALFA")};
    ASSERT_TRUE(filter(applied, dialogs));
    const QStringList sql = list().sql();
    const QVariant value = list().paramByName(QStringLiteral("pCriterio1")).value();

    ListaCriterios rows = applied;
    dialogs.answerDialog<TF_FiltroGlobal2>([&](TF_FiltroGlobal2& f) {
        EXPECT_EQ(f.criterios(), applied);
        // a new row takes the defaults and the first column
        f.DBNavigator1Insert->click();
        // The place of the new row is not fixed by this test, so it checks the count and the
        // content only.
        EXPECT_EQ(f.criterios().size(), 2);
        EXPECT_TRUE(f.criterios().contains(TCriterioFiltro{"E", name("ID"), "IGUAL", "", ""}));
        // Two deletions empty the dialog. The form must still have its own row after the cancel,
        // so the dialog may not work on the kept criteria directly.
        f.DBNavigator1Delete->click();
        f.DBNavigator1Delete->click();
        EXPECT_TRUE(f.criterios().isEmpty());
        f.B_Cancela->click();
        return f.result();
    });
    EXPECT_FALSE(filtraLista(rows));
    EXPECT_EQ(rows, applied);
    EXPECT_EQ(list().sql(), sql);
    // The bound value counts as much as the text: a changed value would alter the result at the
    // next opening.
    EXPECT_EQ(list().paramByName(QStringLiteral("pCriterio1")).value(), value);
    EXPECT_EQ(ids(list()), (QList<int>{1, 3}));
}

// TEST_P bodies run only for a suite that has been instantiated, so the fixture needs this line.
KAVRO_DB_TEST_SUITE(FiltroGlobal2Db);

} // namespace
} // namespace kavro::framework::test
