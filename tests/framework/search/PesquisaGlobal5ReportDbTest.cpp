// The multi-select search dialog on both databases: ticks, the active and inactive boxes, the
// shape of its answer and its errors.
#include "SearchTestSupport.h"
#include "framework/search/C_PesquisaGlobal5Report.h"
#include "platform/db/DatasetModel.h"
#include "platform/ui/DialogService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace kavro::framework::test {
namespace {

// Drives the multi-select dialog through its public widgets and checks the list of strings that
// Open returns. Each test fills parametrosPesquisa, scripts what the user does while the dialog is
// up, and then calls Open, which wraps the SELECT, filters it and collects the answer. In
// multi-select mode the answer is the result column of the chosen rows; in single mode it is the
// whole row. A result that leaves a single row is answered at once, without waiting for OK. The
// parameters last for one call, so they must be set again before the next Open.
const QString kMulti = QStringLiteral("SELECT 0 SEL, ID \"Código\", NOME \"Nome\", ATIVO FROM KAVRO.TESTE_P");

class PesquisaGlobal5ReportDb : public SearchDbTest {
protected:
    // Ticks the row whose code is `id` through the grid.
    static void tick(TF_PesquisaGlobal5Report& d, int id, bool on = true)
    {
        // The codes are read in display order, so the position of a code in this list is also its
        // row in the grid model.
        const QList<int> shown = ids(d.Query, QStringLiteral("Código"));
        const int row = int(shown.indexOf(id));
        // A fatal assertion leaves only this helper, so after a failure here the calling test goes
        // on with the row unticked.
        ASSERT_GE(row, 0);
        db::DatasetModel* m = d.gridModel();
        // The tick goes through the model's check-state role, as a click in the grid would, and
        // columnOfField turns the field name into the model's column.
        ASSERT_TRUE(m->setData(m->index(row, m->columnOfField(QStringLiteral("SEL"))), on ? Qt::Checked : Qt::Unchecked,
                               Qt::CheckStateRole));
    }
    static void multi(TF_PesquisaGlobal5Report& d, const QString& sql)
    {
        d.parametrosPesquisa.Sql = sql;
        d.parametrosPesquisa.utilizaMultiplasSelecao = true;
        // Counting from 1 and leaving out the SEL column, result column 1 is "Código"; that is why
        // the answers below are codes and not the constant 0.
        d.parametrosPesquisa.ResultField = 1;
    }
};

TEST_P(PesquisaGlobal5ReportDb, TickedRowsGiveTheirResultColumn)
{
    ui::ScopedScriptedDialogs dialogs;
    auto d = makeOwnedForm<TF_PesquisaGlobal5Report>();
    multi(*d, kMulti);
    dialogs.answerDialog<TF_PesquisaGlobal5Report>([&](TF_PesquisaGlobal5Report& f) {
        // The caller's SELECT becomes a derived table, which lets the filter use the alias "Nome"
        // that a WHERE at the same level could not see.
        const QStringList wrapped{"SELECT T.*  FROM (", kMulti, ") T ", "/* Clausula WHERE */",
                                  "WHERE Upper(\"Nome\") LIKE :ValorPesquisa", "/* Clausula ORDER BY */"};
        EXPECT_EQ(f.Query.sql().mid(0, 6), wrapped);
        // ATIVO is the last column of kMulti. The condition quotes the name as the dataset reports
        // it, because a quoted identifier must match in case. It removes code 3, while the LIKE
        // removes the row without a name.
        EXPECT_EQ(f.Query.sql().last().trimmed(), QStringLiteral("AND \"%1\" = 1").arg(f.Query.fieldNames().last()));
        // opened on the active rows that have a name (the empty search still filters)
        EXPECT_EQ(ids(f.Query, QStringLiteral("Código")), (QList<int>{1, 2, 4}));
        // isVisibleTo asks whether the panel would show along with the form, so the check does not
        // depend on the form being on screen.
        EXPECT_TRUE(f.pnlAtivo->isVisibleTo(&f));
        EXPECT_TRUE(f.pnlMultiplasSelecao->isVisibleTo(&f));
        // searchable: the code and the name; DefaultField 2, DefaultOperator 3
        EXPECT_EQ(f.ComboBox1->count(), 2);
        EXPECT_EQ(f.ComboBox1->currentText(), QStringLiteral("Nome"));
        EXPECT_EQ(f.ComboBox2->currentText(), QStringLiteral("Contendo"));
        EXPECT_EQ(f.gridModel()->columnCount(), 3);   // tick, code, name; the active flag is hidden
        tick(f, 4);
        tick(f, 1);
        f.B_OK->click();
        return f.result();
    });
    const auto result = d->Open();
    ASSERT_TRUE(result.has_value());
    // Code 4 was ticked before code 1, yet the answer is 1, 4: it follows the order of the rows,
    // not the order of ticking.
    EXPECT_EQ(*result, (QStringList{"1", "4"}));
    // the parameters are reset for the next caller
    EXPECT_TRUE(d->parametrosPesquisa.Sql.isEmpty());
    EXPECT_FALSE(d->parametrosPesquisa.utilizaMultiplasSelecao);
    EXPECT_EQ(d->parametrosPesquisa.DefaultOperator.toInt(), 3);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(" | ").toStdString();
}

TEST_P(PesquisaGlobal5ReportDb, SelectAllClearAndInvert)
{
    // The cases act on the filtered rows 1, 2 and 4. Ticking 2 and inverting therefore gives 1 and
    // 4, and the inactive code 3 does not appear.
    const struct {
        std::function<void(TF_PesquisaGlobal5Report&)> act;
        QStringList expected;
    } cases[] = {
        {[](TF_PesquisaGlobal5Report& f) { f.b_SelecionarTodos->click(); }, {"1", "2", "4"}},
        {[](TF_PesquisaGlobal5Report& f) { f.b_SelecionarTodos->click(); f.b_DesmarcarTodos->click(); }, {}},
        {[](TF_PesquisaGlobal5Report& f) { tick(f, 2); f.b_InverterSelecao->click(); }, {"1", "4"}},
    };
    for (const auto& c : cases) {
        ui::ScopedScriptedDialogs dialogs;
        auto d = makeOwnedForm<TF_PesquisaGlobal5Report>();
        multi(*d, kMulti);
        dialogs.answerDialog<TF_PesquisaGlobal5Report>([&](TF_PesquisaGlobal5Report& f) {
            // moveTo counts from 0 and recNo from 1, so this is record 2. The bulk buttons must
            // leave the cursor there, whatever rows they visit.
            f.Query.moveTo(1);
            c.act(f);
            EXPECT_EQ(f.Query.recNo(), 2);   // back on the row it was on
            f.B_OK->click();
            return f.result();
        });
        // The "nil" fallback keeps a cancelled search apart from an accepted one with nothing
        // ticked; the second case expects an empty list, not a missing one.
        EXPECT_EQ(d->Open().value_or(QStringList{"nil"}), c.expected);
    }
}

TEST_P(PesquisaGlobal5ReportDb, ActiveAndInactiveBoxes)
{
    ui::ScopedScriptedDialogs dialogs;
    auto d = makeOwnedForm<TF_PesquisaGlobal5Report>();
    multi(*d, kMulti);
    dialogs.answerDialog<TF_PesquisaGlobal5Report>([&](TF_PesquisaGlobal5Report& f) {
        EXPECT_TRUE(f.chkAtivos->isChecked());
        EXPECT_FALSE(f.chkInativos->isChecked());
        // both: every row with a name
        f.chkInativos->click();
        EXPECT_EQ(ids(f.Query, QStringLiteral("Código")), (QList<int>{1, 2, 3, 4}));
        // With both boxes ticked no condition is needed, but its line stays in the SQL as an empty
        // last entry, ready to be filled when a box changes.
        EXPECT_TRUE(f.Query.sql().last().isEmpty());
        // only inactive ones: a single row, which answers at once with its result column
        f.chkAtivos->click();
        // Unticking the active box leaves code 3 alone, so the dialog closes itself and sets its
        // own result, which the script then returns.
        EXPECT_FALSE(f.isVisible());
        return f.result();
    });
    EXPECT_EQ(d->Open().value_or(QStringList{"nil"}), QStringList{"3"});
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(" | ").toStdString();
}

TEST_P(PesquisaGlobal5ReportDb, BothBoxesUntickedAsksAndKeepsTheRows)
{
    ui::ScopedScriptedDialogs dialogs;
    auto d = makeOwnedForm<TF_PesquisaGlobal5Report>();
    multi(*d, kMulti);
    dialogs.answerDialog<TF_PesquisaGlobal5Report>([&](TF_PesquisaGlobal5Report& f) {
        // The SQL is copied before the click; an unchanged text shows that the refused combination
        // did not rewrite the query.
        const QStringList before = f.Query.sql();
        f.chkAtivos->click();
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !")});
        EXPECT_EQ(dialogs.shown().back().kind, ui::MessageKind::Information);
        EXPECT_EQ(f.Query.sql(), before);
        EXPECT_EQ(ids(f.Query, QStringLiteral("Código")), (QList<int>{1, 2, 4}));
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(d->Open().has_value());
    // Cancelling must clear the parameters too, or the next caller would inherit this SELECT.
    EXPECT_TRUE(d->parametrosPesquisa.Sql.isEmpty());
}

TEST_P(PesquisaGlobal5ReportDb, SingleSelectAnswersEveryColumnOfTheRow)
{
    ui::ScopedScriptedDialogs dialogs;
    auto d = makeOwnedForm<TF_PesquisaGlobal5Report>();
    // Without SEL and ATIVO columns, neither panel has anything to act on. No active filter is
    // added either, so the inactive code 3 is listed with 1 and 2.
    d->parametrosPesquisa.Sql =
        QStringLiteral("SELECT ID \"Código\", NOME \"Razão Social\", VALOR \"Valor\" FROM KAVRO.TESTE_P WHERE ID IN (1, 2, 3)");
    d->parametrosPesquisa.DefaultField = 1;
    dialogs.answerDialog<TF_PesquisaGlobal5Report>([&](TF_PesquisaGlobal5Report& f) {
        EXPECT_FALSE(f.pnlAtivo->isVisibleTo(&f));
        EXPECT_FALSE(f.pnlMultiplasSelecao->isVisibleTo(&f));
        EXPECT_EQ(f.gridModel()->columnCount(), 3);
        EXPECT_EQ(ids(f.Query, QStringLiteral("Código")), (QList<int>{1, 2, 3}));
        // a quote in the search is bound, not written
        f.ComboBox1->setCurrentText(QStringLiteral("Razão Social"));
        f.ComboBox2->setCurrentText(QStringLiteral("="));
        // The text is in lower case and the stored name is "Beta d'Água", so even the "=" operator
        // has to compare without regard to case.
        f.Word_Search->setText(QStringLiteral("beta d'água"));
        f.B_Localiza->click();
        EXPECT_FALSE(f.isVisible());
        return f.result();
    });
    // The whole row comes back as text in column order, so the number 200 is the string "200".
    EXPECT_EQ(d->Open().value_or(QStringList{"nil"}), (QStringList{"2", "Beta d'Água", "200"}));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(" | ").toStdString();
}

TEST_P(PesquisaGlobal5ReportDb, OneRowAtOpeningIsTheAnswerWithoutTheDialog)
{
    ui::ScopedScriptedDialogs dialogs;
    auto d = makeOwnedForm<TF_PesquisaGlobal5Report>();
    // The extra WHERE lands inside the wrapped SELECT. One row remains, and it is the answer
    // although nobody ticked it.
    multi(*d, kMulti + QStringLiteral(" WHERE ID = 4"));
    EXPECT_EQ(d->Open().value_or(QStringList{"nil"}), QStringList{"4"});
    EXPECT_TRUE(dialogs.dialogsRun().empty());
}

TEST_P(PesquisaGlobal5ReportDb, HiddenBoxesStillFilterTheActiveRows)
{
    ui::ScopedScriptedDialogs dialogs;
    auto d = makeOwnedForm<TF_PesquisaGlobal5Report>();
    multi(*d, kMulti);
    d->parametrosPesquisa.EscondeCheckAtivoInativo = true;
    dialogs.answerDialog<TF_PesquisaGlobal5Report>([&](TF_PesquisaGlobal5Report& f) {
        EXPECT_TRUE(f.pnlAtivo->isVisibleTo(&f));
        // Hiding the check box must not change its ticked state: the row filter below still leaves
        // out code 3.
        EXPECT_FALSE(f.chkAtivos->isVisibleTo(&f));
        EXPECT_EQ(ids(f.Query, QStringLiteral("Código")), (QList<int>{1, 2, 4}));
        EXPECT_FALSE(f.linhaInativa(0));
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(d->Open().has_value());
}

TEST_P(PesquisaGlobal5ReportDb, ErrorsAreReportedAndTheParametersReset)
{
    ui::ScopedScriptedDialogs dialogs;
    auto d = makeOwnedForm<TF_PesquisaGlobal5Report>();
    // The third case has a valid SELECT with one row, so it fails only when the answer is taken:
    // kMulti has four columns and column 9 does not exist.
    const struct {
        QString sql;
        int resultField;
    } cases[] = {
        {QString(), 1},                                                          // no SELECT
        {QStringLiteral("SELECT NADA FROM KAVRO.TESTE_P"), 1},                   // refused by the database
        {kMulti + QStringLiteral(" WHERE ID = 4"), 9},                           // no such result column
        {QStringLiteral("SELECT 0 SEL, ID, NOME FROM KAVRO.TESTE_P WHERE 1 = 0 OR INATIVO = 1"), 1},   // no ATIVO column
    };
    // One dialog serves the whole loop, so each later case also shows that the failure before it
    // left the dialog usable.
    for (const auto& c : cases) {
        multi(*d, c.sql);
        // This must come after multi, which sets the result column to 1.
        d->parametrosPesquisa.ResultField = c.resultField;
        EXPECT_THROW(d->Open(), Error) << c.sql.toStdString();
        EXPECT_TRUE(d->parametrosPesquisa.Sql.isEmpty());
        // Back to 1 even after the case that asked for column 9, so a failed call leaves nothing
        // for the next one.
        EXPECT_EQ(d->parametrosPesquisa.ResultField.toInt(), 1);
        EXPECT_FALSE(d->Query.active());
    }
}

KAVRO_DB_TEST_SUITE(PesquisaGlobal5ReportDb);

} // namespace
} // namespace kavro::framework::test
