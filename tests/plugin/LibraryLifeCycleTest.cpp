// The library's life cycle: DBSync with the session rows, the language, the clock check, LibExit.
#include "TestDatabase.h"

#include "plugin/Library.h"
#include "core/U_DataModule_Library.h"
#include "framework/forms/U_Erro.h"
#include "framework/search/C_PesquisaGlobal.h"
#include "framework/search/C_PesquisaGlobal2.h"
#include "framework/search/C_PesquisaGlobal5.h"
#include "framework/search/C_PesquisaGlobal5Report.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"


using namespace kavro;
using kavro::core::DataModule_Library;
using kavro::test::DbTest;

// Drives the plugin library through its life cycle against a test database. The fixture loads the
// library before each test that is not skipped and calls LibExit after it, so no test inherits
// another's singletons. Tests write session rows, call DBSync to turn them into the library's
// connection parameters and language, then check both the library's state and the rows left
// behind. The rest covers the clock comparison that guards the modal workspace, and the difference
// between a connection the library opens and one it borrows from the host.
class LibraryLifeCycle : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so this one has to stop
        // by itself before loading the library.
        if (IsSkipped())
            return;
        plugin::ensureLoaded();
    }
    void TearDown() override
    {
        // The library goes first, while the base fixture's database is still up.
        plugin::LibExit();
        DbTest::TearDown();
    }

    // Without an explicit session the row belongs to the test connection's own session, the one
    // DBSync reads; another id makes a row it must leave alone.
    void addSessionRow(const QString& name, double order, const QString& value, const QString& session = {}) const
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO.KAVRO_SESSION (SESSION_ID, NAME, N_VALUE, C_VALUE) VALUES (:S, :NAME, :N, :V)";
        q.paramByName("S").setAsString(session.isEmpty() ? db().session().sessionId : session);
        q.paramByName("NAME").setAsString(name);
        q.paramByName("N").setAsFloat(order);
        q.paramByName("V").setAsString(value);
        q.execSql();
    }

    // Counts the rows of every session, so rows wrongly deleted from another session show up too.
    int sessionRows() const
    {
        db::Query q(db());
        q.sql() << "SELECT COUNT(*) N FROM KAVRO.KAVRO_SESSION";
        q.open();
        return q.fieldByName("N").asInteger();
    }

    // Takes the time from the database, not the workstation, so the clock tests can place the
    // local clock at a known distance from it.
    QDateTime serverNow() const
    {
        db::Query q(db());
        q.sql() << "SELECT SYSDATE \"Data\" FROM DUAL";
        q.open();
        return q.fieldByName("Data").asDateTime();
    }
};

TEST_P(LibraryLifeCycle, SessionRowsComeInOrderAndAreConsumed)
{
    addSessionRow("*BDE*SERVER NAME", 3, "srv");
    addSessionRow("*BDE*USER NAME", 1, "ana");
    addSessionRow("*BDE*LANGUAGE", 2, "3");
    // The mark is removed wherever it occurs in the name, not only at the start: this row becomes
    // AB=x.
    addSessionRow("*BDE*A*BDE*B", 4, "x");
    addSessionRow("OTHER", 5, "kept");                   // not a "*BDE*" row
    addSessionRow("*BDE*PASSWORD", 1, "secret", "ANOTHER-SESSION");

    plugin::DBSync(database().connectionName());

    // The order follows N_VALUE (1, 2, 3, 4), not the order of insertion. The other session's
    // PASSWORD must be absent.
    EXPECT_EQ(DataModule_Library->Database1.params(),
              (QStringList{"USER NAME=ana", "LANGUAGE=3", "SERVER NAME=srv", "AB=x"}));
    EXPECT_EQ(DataModule_Library->activeLanguage(), 3);
    EXPECT_EQ(sessionRows(), 2) << "only this session's *BDE* rows are deleted";

    // With its rows consumed, a second sync starts from nothing: the old parameters are dropped
    // and the language falls back to 1.
    plugin::DBSync(database().connectionName());
    EXPECT_TRUE(DataModule_Library->Database1.params().isEmpty());
    EXPECT_EQ(DataModule_Library->activeLanguage(), 1);
}

TEST_P(LibraryLifeCycle, LanguageFromTheSessionRow)
{
    // Text that is no number and a number outside the known languages, such as 9, both give
    // language 1.
    const QList<QPair<QString, int>> cases{{"", 1}, {"x", 1}, {"2", 2}, {"3", 3}, {"9", 1}};
    for (const auto& [value, expected] : cases) {
        addSessionRow("*BDE*LANGUAGE", 1, value);
        plugin::DBSync(database().connectionName());
        EXPECT_EQ(DataModule_Library->activeLanguage(), expected) << qPrintable(value);
    }
    plugin::DBSync(database().connectionName());  // no row at all
    EXPECT_EQ(DataModule_Library->activeLanguage(), 1);
}

TEST_P(LibraryLifeCycle, SessionRowsReadInsideTheHostsTransactionStayUncommitted)
{
    {
        db::Transaction t(db());
        addSessionRow("*BDE*PASSWORD", 1, "secret");
        plugin::DBSync(database().connectionName());
        EXPECT_EQ(db().transactionDepth(), 1) << "DBSync never ends the host's transaction";
        t.rollback();
    }
    // The parameters live in memory and survive the rollback, which undoes the insert along with
    // the deletion.
    EXPECT_EQ(DataModule_Library->Database1.paramValue("PASSWORD"), "secret");
    EXPECT_EQ(sessionRows(), 0);
}

TEST_P(LibraryLifeCycle, ModalWorkspaceOpensOnlyWhenTheClocksAgree)
{
    plugin::DBSync(database().connectionName());
    ui::ScopedScriptedDialogs dialogs;
    int shown = 0;
    dialogs.onDialog("F_Nota_Entrada_Novo", [&](QDialog& form) {
        ++shown;
        EXPECT_EQ(&form, inbound::F_Nota_Entrada_Novo);
        return int(QDialog::Accepted);
    });

    {
        // 10795 seconds ahead, 5 inside the limit of 10800.
        ScopedWorkstationClock clock(serverNow().addSecs(10800 - 5));  // within three hours
        plugin::Ex_F_Nota_Entrada_Novo(true);
    }
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(inbound::F_Nota_Entrada_Novo, nullptr);

    {
        // 10860 seconds behind, 60 past the limit: the message appears and the form's count stays
        // at 1.
        ScopedWorkstationClock clock(serverNow().addSecs(-(10800 + 60)));
        plugin::Ex_F_Nota_Entrada_Novo(true);
    }
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(dialogs.texts(), QStringList{"Data/hora do servidor é muito diferente do computador local."});
    EXPECT_EQ(inbound::F_Nota_Entrada_Novo, nullptr);

    {
        ScopedWorkstationClock clock(serverNow().addDays(2));
        plugin::Ex_F_Nota_Entrada_Novo(false);  // non-modal: opens whatever the clocks say
    }
    ASSERT_NE(inbound::F_Nota_Entrada_Novo, nullptr);
    EXPECT_TRUE(inbound::F_Nota_Entrada_Novo->isVisible());
    // The non-modal form outlives the call that opened it, so the test deletes it; the global
    // pointer must be null afterwards.
    delete inbound::F_Nota_Entrada_Novo;
    EXPECT_EQ(inbound::F_Nota_Entrada_Novo, nullptr);
}

TEST_P(LibraryLifeCycle, LibExitFreesTheSingletons)
{
    plugin::DBSync(database().connectionName());
    ASSERT_NE(DataModule_Library, nullptr);
    // Checked before LibExit, so that the null pointers below prove it cleared them.
    ASSERT_NE(framework::F_PesquisaGlobal5Report, nullptr);
    // TearDown calls LibExit again, so a second call on an unloaded library has to be harmless.
    plugin::LibExit();
    EXPECT_EQ(DataModule_Library, nullptr);
    EXPECT_EQ(framework::F_Erro, nullptr);
    EXPECT_EQ(framework::F_PesquisaGlobal, nullptr);
    EXPECT_EQ(framework::F_PesquisaGlobal2, nullptr);
    EXPECT_EQ(framework::F_PesquisaGlobal5, nullptr);
    EXPECT_EQ(framework::F_PesquisaGlobal5Report, nullptr);
    EXPECT_FALSE(plugin::isLoaded());
}

TEST_P(LibraryLifeCycle, OwnConnectionRunsTheAfterConnectHandler)
{
    const QList<QPair<QString, double>> cases{{"7", 7}, {"", 1}, {"abc", 1}};
    for (const auto& [value, expected] : cases) {
        core::TDatabase& d = DataModule_Library->Database1;
        // The parameters must be in place before connect, because the handler that runs after it
        // takes the company from them: "7" gives 7, "abc" gives 1.
        d.params() = QStringList{"DEFAULT COMPANY=" + value};
        d.connect(database().url());
        EXPECT_TRUE(d.ownsConnection());
        EXPECT_DOUBLE_EQ(d.handle().session().company, expected) << qPrintable(value);
        // Closed so that the next case connects anew and runs the handler again.
        d.close();
    }
}

TEST_P(LibraryLifeCycle, AttachingTheHostsConnectionRunsNoAfterConnect)
{
    // 5 differs from the row's 7, so a handler run by mistake would show.
    db().session().company = 5;
    addSessionRow("*BDE*DEFAULT COMPANY", 1, "7");
    plugin::DBSync(database().connectionName());
    EXPECT_DOUBLE_EQ(db().session().company, 5);
    // The library works on the host's own session here, so its change of company is seen through
    // db().
    DataModule_Library->SetEmpresa(9);
    EXPECT_DOUBLE_EQ(db().session().company, 9);
}

KAVRO_DB_TEST_SUITE(LibraryLifeCycle);

TEST(ClockCheck, ThreeHoursEitherWayIsTheLimit)
{
    const QDateTime server(QDate(2026, 12, 15), QTime(12, 0, 0));
    struct Case {
        qint64 localOffset;
        bool opens;
    };
    // The limit is inclusive on both sides: 10800 seconds still opens, 10801 does not.
    for (const Case c : {Case{0, true}, Case{10800, true}, Case{-10800, true}, Case{10801, false}, Case{-10801, false}})
        EXPECT_EQ(plugin::relogiosConferem(server, server.addSecs(c.localOffset)), c.opens) << c.localOffset;
}
