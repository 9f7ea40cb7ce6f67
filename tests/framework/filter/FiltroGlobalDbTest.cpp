// The first-generation filter on both databases, as the browse form runs it: B_FiltroClick and
// AplicaFiltro of TF_EntryGrid2 through the default browse hooks and the real TF_FiltroGlobal,
// answered through the scripted dialog service. The SQL it gives the list, each operator over a
// text, a number and a date column, bound values, cancel, refused criteria, the extra condition.
#include "../search/SearchTestSupport.h"
#include "framework/forms/C_EntryGrid2.h"
#include "framework/filter/C_FiltroGlobal.h"
#include "platform/ui/DialogService.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>

namespace kavro::framework::test {
namespace {

// The tests compare only the start of a message with this text, because more detail may follow the
// last line break.
const QString kErroFiltro = QStringLiteral("Erro no filtro!\rVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\r");

// A first-generation browse form over the list.
class Lista2 : public TF_EntryGrid2 {
public:
    explicit Lista2(db::Query* lista) : lista_(lista) {}
    // The list is set after the base class has done its own creation, so the form works on the
    // query of the test.
    void FormCreate(QObject* Sender) override
    {
        TF_EntryGrid2::FormCreate(Sender);
        MainTable = lista_;
    }

private:
    // Not owned: the fixture holds the query and must keep it longer than the form.
    db::Query* lista_;
};

// The fixture owns the list and lends it to the form, whose public state fields serve both as
// input (a criterion to apply) and as result (what was kept). There are two ways in: AplicaFiltro
// applies the kept criterion without a dialog, B_FiltroClick opens the dialog first. Both helpers
// report whether the list was opened again.
class FiltroGlobalDb : public SearchDbTest {
protected:
    void SetUp() override
    {
        SearchDbTest::SetUp();
        // A skip in the base SetUp does not end this function, and the query below needs the
        // connection.
        if (IsSkipped())
            return;
        list_ = std::make_unique<db::Query>(db());
        // No ORDER BY here, so the order of the rows is open until a test chooses a sort.
        list_->sql() << "SELECT ID, NOME, VALOR, DATA FROM KAVRO.TESTE_P";
        list_->beforeOpen = [this](db::Query&) { ++opened_; };
        form_.reset(makeForm<Lista2>(list_.get()));
        form_->FormShow(form_.get());
    }
    void TearDown() override
    {
        // The form points to the list, so it goes before the list, and both go before the base
        // class is torn down.
        form_.reset();
        list_.reset();
        SearchDbTest::TearDown();
    }

    db::Query& list() { return *list_; }
    // The browse form: its filter state (SQL_INICIAL_Filtro, ULTIMO_CRITERIO_Filtro, ...).
    TF_EntryGrid2& estado() { return *form_; }
    // AplicaFiltro(condicao) and B_FiltroClick; true when the list was filtered anew (re-opened).
    bool aplicaFiltro(const QString& condicao)
    {
        const int before = opened_;
        // May leave with Abort when the criterion or the condition is refused; the tests for that
        // expect the exception instead of a result.
        form_->AplicaFiltro(condicao);
        return opened_ > before;
    }
    bool filtraLista()
    {
        const int before = opened_;
        form_->B_FiltroClick(form_->B_Filtro);
        return opened_ > before;
    }
    // The field name of the list as the backend gives it.
    QString name(const char* upper) const { return list_->fieldByName(QString::fromLatin1(upper)).fieldName(); }
    QList<int> shown()
    {
        // Sorted copy of the ids, for tests without a sort. Where the sort itself is tested, ids()
        // is compared directly.
        QList<int> l = ids(*list_);
        std::sort(l.begin(), l.end());
        return l;
    }
    static void select(QListWidget* list, const QString& text)
    {
        // MatchFixedString ignores case. The failed check below returns from this helper only, not
        // from the test that called it.
        const auto found = list->findItems(text, Qt::MatchFixedString);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        list->setCurrentItem(found.first());
    }

    std::unique_ptr<db::Query> list_;
    FormPtr<Lista2> form_;
    int opened_ = 0;
};

TEST_P(FiltroGlobalDb, EveryOperatorOverTextNumberAndDate)
{
    // The grammar allows signs, a decimal comma and parentheses. BETWEEN includes both ends, so
    // 200 is found by the range 10 to 200. A like over VALOR or DATA compares the displayed text,
    // which is why '%/2026' finds dates. Row 5 is in no result, because its three columns are NULL
    // and no comparison with NULL is true.
    const struct {
        const char* criterion;
        QList<int> expected;
    } cases[] = {
        {"NOME = 'delta'", {4}},
        {"NOME like '%ALFA%'", {1, 3}},
        {"NOME like 'Beta d''%'", {2}},
        {"NOME <> 'delta'", {1, 2, 3}},
        {"VALOR > 100", {2, 3}},
        {"VALOR <= 12", {1, 4}},
        {"VALOR < 12", {1}},
        {"VALOR >= 200,00", {2, 3}},
        {"VALOR <> 200", {1, 3, 4}},
        {"VALOR like '%5'", {1, 3}},
        {"VALOR BETWEEN 10 AND 200", {1, 2, 4}},
        {"DATA < '01/01/2026'", {4}},
        {"DATA >= '15/02/2026'", {2, 3}},
        {"DATA = '15/02/2026'", {2}},
        {"DATA like '%/2026'", {1, 2, 3}},
        {"DATA BETWEEN '01/01/2026' AND '28/02/2026'", {1, 2}},
        {"( NOME like 'G%' OR VALOR = 12 ) AND DATA > '01/01/2020'", {3, 4}},
        {"VALOR BETWEEN -5 AND 11", {1}},
        {"VALOR > -1 AND VALOR < +13", {1, 4}},
        {"VALOR BETWEEN -300 AND -5", {}},
    };
    ui::ScopedScriptedDialogs dialogs;
    for (const auto& c : cases) {
        // Stands for a criterion typed by hand; the empty argument below means there is no extra
        // condition.
        estado().ULTIMO_CRITERIO_Filtro = QString::fromUtf8(c.criterion);
        EXPECT_TRUE(aplicaFiltro(QString())) << c.criterion;
        EXPECT_EQ(shown(), c.expected) << c.criterion;
        // typed values are bound, not written
        EXPECT_FALSE(list().sqlText().contains(QStringLiteral("delta"))) << c.criterion;
        EXPECT_FALSE(list().sqlText().contains(QStringLiteral("Beta"))) << c.criterion;
        // Together the three words cover the text and date literals of most cases; the numbers are
        // not looked for.
        EXPECT_FALSE(list().sqlText().contains(QStringLiteral("2026"))) << c.criterion;
    }
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(" | ").toStdString();
}

// One pass through the dialog by its buttons, then a second that builds on the first. It follows a
// value from the question asked, through the numbered parameter in the criterion, to the parameter
// bound in the list.
TEST_P(FiltroGlobalDb, OperatorButtonsBuildTheCriterionAndTheSql)
{
    ui::ScopedScriptedDialogs dialogs;
    dialogs.answerDialog<TF_FiltroGlobal>([&](TF_FiltroGlobal& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Filtro"));
        EXPECT_EQ(f.ListFieldWhere->count(), 4);
        select(f.ListFieldWhere, name("NOME"));
        // Answers are queued before the click that asks for them.
        dialogs.answerInput(QStringLiteral("Beta d'Água"));
        f.SpeedButton3->click();
        // Appends the OR and asks nothing, which is why three questions are counted below and not
        // four.
        f.SpeedButton8->click();
        select(f.ListFieldWhere, name("DATA"));
        // The button for BETWEEN asks twice and takes the answers in this order, start and then
        // end.
        dialogs.answerInput(QStringLiteral("01/03/2026"));
        dialogs.answerInput(QStringLiteral("31/03/2026"));
        f.SpeedButton12->click();
        // The dialog text still has the blanks its buttons leave, two after OR. They are gone in
        // the SQL below, because the criterion is written anew when it is applied.
        EXPECT_EQ(f.criterio(), QStringLiteral(" \"%1\" = :pFiltro1 OR  \"%2\" BETWEEN :pFiltro2 AND :pFiltro3")
                                    .arg(name("NOME"), name("DATA")));
        f.PageControl1->setCurrentIndex(1);
        select(f.ListFieldOrder, name("VALOR"));
        f.ckDesc->setChecked(true);
        f.B_adiciona->click();
        // A column chosen for the sort leaves the available ones: four become three.
        EXPECT_EQ(f.ListFieldOrder->count(), 3);
        f.B_OK->click();
        return f.result();
    });
    EXPECT_TRUE(filtraLista());
    EXPECT_EQ(dialogs.inputRequests().size(), 3u);
    EXPECT_EQ(dialogs.inputRequests()[0].caption, QStringLiteral("Valor igual a"));
    EXPECT_EQ(dialogs.inputRequests()[1].caption, QStringLiteral("Valor Inicial"));
    EXPECT_EQ(dialogs.inputRequests()[2].caption, QStringLiteral("Valor Final"));

    // The SELECT of the list becomes a subquery, so the condition can name its result columns. The
    // criterion stands in parentheses, and the sort follows outside.
    const QString expected =
        QStringLiteral("SELECT * FROM ( SELECT ID, NOME, VALOR, DATA FROM KAVRO.TESTE_P\n) X where (\"%1\" = :pFiltro1 OR "
                       "\"%2\" BETWEEN :pFiltro2 AND :pFiltro3)/* Clausula ORDER BY */ order by \"%3\" desc")
            .arg(name("NOME"), name("DATA"), name("VALOR"));
    EXPECT_EQ(list().sqlText(), expected);
    // Row 3 comes first because its VALOR is above the 200 of row 2 and the sort is descending.
    EXPECT_EQ(ids(list()), (QList<int>{3, 2}));
    EXPECT_EQ(list().paramByName(QStringLiteral("pFiltro1")).value(), QVariant(QStringLiteral("Beta d'Água")));
    EXPECT_EQ(list().paramByName(QStringLiteral("pFiltro2")).value(), QVariant(QDate(2026, 3, 1)));
    // The sort is kept as comma text. The entry has a blank before desc, so the whole entry is
    // quoted, not the column alone.
    EXPECT_EQ(estado().ULTIMO_ORDER_BY_Filtro, QStringLiteral("\"%1 desc\"").arg(name("VALOR")));
    EXPECT_TRUE(estado().ULTIMO_CRITERIO_Filtro.contains(QStringLiteral(":pFiltro3")));

    // reopened, the dialog offers what was applied and numbers new values after the old ones
    dialogs.answerDialog<TF_FiltroGlobal>([&](TF_FiltroGlobal& f) {
        EXPECT_EQ(f.criterio(), estado().ULTIMO_CRITERIO_Filtro);
        EXPECT_EQ(f.ListFieldOrderSelect->count(), 1);
        // Three values are already in use, so the next one asked must become pFiltro4. Starting
        // again at pFiltro1 would change the meaning of the criterion already there.
        EXPECT_EQ(f.ParametersCount, 3);
        f.SpeedButton9->click();
        select(f.ListFieldWhere, name("NOME"));
        dialogs.answerInput(QStringLiteral("ALFA"));
        f.SpeedButton11->click();
        EXPECT_TRUE(f.criterio().endsWith(QStringLiteral(" AND  \"%1\" like :pFiltro4").arg(name("NOME"))));
        f.B_OK->click();
        return f.result();
    });
    EXPECT_TRUE(filtraLista());
    // The button adds the wildcards around the answer, and they travel in the value; the SQL holds
    // only the parameter name.
    EXPECT_EQ(list().paramByName(QStringLiteral("pFiltro4")).value(), QVariant(QStringLiteral("%ALFA%")));
    // NOME = 'Beta d'Água' OR (DATA in March AND NOME contains ALFA): AND binds first
    EXPECT_EQ(ids(list()), (QList<int>{3, 2}));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(" | ").toStdString();
}

TEST_P(FiltroGlobalDb, CancelKeepsTheListItsParametersAndTheCriterion)
{
    ui::ScopedScriptedDialogs dialogs;
    estado().ULTIMO_CRITERIO_Filtro = QStringLiteral("VALOR > 100");
    ASSERT_TRUE(aplicaFiltro(QString()));
    // Read after the filter was applied, so the reference is what the form keeps then, whatever
    // was typed.
    const QString criterioAntes = estado().ULTIMO_CRITERIO_Filtro;
    const QString ordemAntes = estado().ULTIMO_ORDER_BY_Filtro;
    const QString sql = list().sqlText();
    const QVariant value = list().paramByName(QStringLiteral("pFiltro1")).value();

    dialogs.answerDialog<TF_FiltroGlobal>([&](TF_FiltroGlobal& f) {
        // The dialog clears the criterion, takes a new value and adds a sort. None of this may
        // reach the form or the list, so it has to work on copies until OK.
        f.SpeedButton1->click();
        select(f.ListFieldWhere, name("VALOR"));
        dialogs.answerInput(QStringLiteral("1"));
        f.SpeedButton14->click();
        f.PageControl1->setCurrentIndex(1);
        select(f.ListFieldOrder, name("NOME"));
        f.B_adiciona->click();
        f.B_Cancela->click();
        return f.result();
    });
    EXPECT_FALSE(filtraLista());
    EXPECT_EQ(list().sqlText(), sql);
    EXPECT_EQ(list().paramByName(QStringLiteral("pFiltro1")).value(), value);
    // The value asked in the cancelled dialog must not stay behind as a parameter of the list.
    EXPECT_EQ(list().paramCount(), 1);
    EXPECT_EQ(estado().ULTIMO_CRITERIO_Filtro, criterioAntes);
    EXPECT_EQ(estado().ULTIMO_ORDER_BY_Filtro, ordemAntes);
    EXPECT_EQ(shown(), (QList<int>{2, 3}));
}

TEST_P(FiltroGlobalDb, ATypedCriterionOutsideTheGrammarIsRefused)
{
    ui::ScopedScriptedDialogs dialogs;
    const QString sql = list().sqlText();
    dialogs.answerDialog<TF_FiltroGlobal>([&](TF_FiltroGlobal& f) {
        // Unbalanced by itself, but the parentheses put around a criterion would complete it to
        // (NOME = 'x') OR (1 = 1). The criterion therefore has to be checked before it is wrapped.
        f.setCriterio(QStringLiteral("NOME = 'x') OR (1 = 1"));
        f.B_OK->click();
        EXPECT_TRUE(f.isVisible());   // the dialog stays open with the message
        f.setCriterio(QStringLiteral("NOME = 'x'; DELETE FROM KAVRO.TESTE_P"));
        f.B_OK->click();
        EXPECT_TRUE(f.isVisible());
        // Restaurar brings back the criterion the dialog opened with
        f.SpeedButton2->click();
        EXPECT_EQ(f.criterio(), QString());
        f.B_Cancela->click();
        return f.result();
    });
    // Two refusals and a cancel later the list was not opened again, so its SQL and its five rows
    // are those of the start.
    EXPECT_FALSE(filtraLista());
    ASSERT_EQ(dialogs.texts().size(), 2);
    for (const QString& t : dialogs.texts()) {
        EXPECT_TRUE(t.startsWith(kErroFiltro)) << t.toStdString();
        EXPECT_EQ(dialogs.shown().front().kind, ui::MessageKind::Error);
    }
    EXPECT_EQ(list().sqlText(), sql);
    EXPECT_EQ(list().recordCount(), 5);

    // without the dialog: the message and a silent abort; the list stays
    estado().ULTIMO_CRITERIO_Filtro = QStringLiteral("SENHA = 1");
    EXPECT_THROW(aplicaFiltro(QString()), Abort);
    EXPECT_EQ(dialogs.texts().size(), 3);
    EXPECT_EQ(list().sqlText(), sql);
    // a pasted criterion of thousands of parentheses: the message, not a crash
    estado().ULTIMO_CRITERIO_Filtro = QString(10000, QLatin1Char('(')) + QStringLiteral("NOME = 'x'")
                                      + QString(10000, QLatin1Char(')'));
    EXPECT_THROW(aplicaFiltro(QString()), Abort);
    ASSERT_EQ(dialogs.texts().size(), 4);
    EXPECT_TRUE(dialogs.texts().last().startsWith(kErroFiltro));
    EXPECT_EQ(list().sqlText(), sql);
    // a condition the database refuses is refused the same way
    estado().ULTIMO_CRITERIO_Filtro.clear();
    // The extra condition comes from the calling code and does not pass through the criterion
    // grammar, so a wrong column shows up only in the database. The list must then have its former
    // SQL back.
    EXPECT_THROW(aplicaFiltro(QStringLiteral("NAO_EXISTE = 1")), Abort);
    EXPECT_EQ(list().sqlText(), sql);
    // A condition that failed is not remembered, or every later filter would fail with it.
    EXPECT_TRUE(estado().ULTIMA_CONDICAO_EXTRA.isEmpty());
}

// A value is checked against the type of the selected column when it is given, so a wrong one
// doesn't reach the criterion. Each button pressed here must leave the criterion empty.
TEST_P(FiltroGlobalDb, ValuesAskedAreCheckedByTheirColumn)
{
    ui::ScopedScriptedDialogs dialogs;
    dialogs.answerDialog<TF_FiltroGlobal>([&](TF_FiltroGlobal& f) {
        // no column: the comparison asks first, the like buttons refuse before asking
        dialogs.answerInput(QStringLiteral("1"));
        f.SpeedButton3->click();
        f.SpeedButton7->click();
        f.SpeedButton12->click();
        select(f.ListFieldWhere, name("DATA"));
        dialogs.answerInput(QStringLiteral("32/01/2026"));
        f.SpeedButton16->click();
        select(f.ListFieldWhere, name("VALOR"));
        dialogs.answerInput(QStringLiteral("abc"));
        f.SpeedButton15->click();
        dialogs.answerInput(QString());
        f.SpeedButton6->click();   // an empty answer appends nothing
        EXPECT_EQ(f.criterio(), QString());
        // Ends the dialog as rejected without pressing a button, which the form must treat like a
        // cancel.
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(filtraLista());
    // Five messages for six clicks: the empty answer counts as giving up and shows none.
    ASSERT_EQ(dialogs.texts().size(), 5);
    EXPECT_EQ(dialogs.texts()[0], QStringLiteral("Selecione um campo disponível!"));
    EXPECT_EQ(dialogs.texts()[1], QStringLiteral("Nenhum campo foi selecionado !"));
    EXPECT_EQ(dialogs.texts()[2], QStringLiteral("Selecione um campo disponível!"));
    EXPECT_EQ(dialogs.texts()[3], QStringLiteral("Data Inválida!\n\rEstilo válido : DD/MM/AAAA"));
    EXPECT_TRUE(dialogs.texts()[4].startsWith(kErroFiltro));
    // Only four of the six clicks asked: the buttons pressed second and third refused at once for
    // want of a column.
    EXPECT_EQ(dialogs.inputRequests().size(), 4u);
}

// The condition passed to AplicaFiltro is joined to the criterion by AND and remembered, so a
// filter made later in the dialog can't widen the list beyond it.
TEST_P(FiltroGlobalDb, TheExtraConditionStaysInEveryLaterFilter)
{
    ui::ScopedScriptedDialogs dialogs;
    estado().ULTIMO_CRITERIO_Filtro = QStringLiteral("NOME like '%A%'");
    EXPECT_TRUE(aplicaFiltro(QStringLiteral("ID > 1")));
    EXPECT_EQ(estado().ULTIMA_CONDICAO_EXTRA, QStringLiteral("ID > 1"));
    // The criterion value is bound, while the condition is written as the caller gave it, with its
    // number in the text.
    EXPECT_TRUE(list().sqlText().endsWith(QStringLiteral(" like :pFiltro1) AND (ID > 1)")));
    EXPECT_EQ(shown(), (QList<int>{3}));
    // the same statement with the same values does not re-open the list; another typed value does
    estado().ULTIMO_CRITERIO_Filtro = QStringLiteral("NOME like :pFiltro1");
    EXPECT_FALSE(aplicaFiltro(QStringLiteral("ID > 1")));
    estado().ULTIMO_CRITERIO_Filtro = QStringLiteral("NOME like '%a%'");
    EXPECT_TRUE(aplicaFiltro(QStringLiteral("ID > 1")));
    // The like distinguishes case: a small "a" finds rows 2 and 4, where the capital found row 3.
    EXPECT_EQ(shown(), (QList<int>{2, 4}));

    dialogs.answerDialog<TF_FiltroGlobal>([&](TF_FiltroGlobal& f) {
        // Empties the criterion, so after OK only the remembered condition is left to filter by.
        f.SpeedButton1->click();
        f.B_OK->click();
        return f.result();
    });
    EXPECT_TRUE(filtraLista());
    EXPECT_TRUE(list().sqlText().endsWith(QStringLiteral(") X where (ID > 1)")));
    // All rows but the first: the condition ID > 1 still holds although the button click passed
    // none.
    EXPECT_EQ(shown(), (QList<int>{2, 3, 4, 5}));
    EXPECT_TRUE(estado().ULTIMO_CRITERIO_Filtro.isEmpty());
}

// As a TEST_P fixture, this one too runs only once its suite is instantiated.
KAVRO_DB_TEST_SUITE(FiltroGlobalDb);

} // namespace
} // namespace kavro::framework::test
