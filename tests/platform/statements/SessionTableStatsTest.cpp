// The session tables on PostgreSQL are planned for the rows they hold: a connection analyses a table
// it filled before the next statement reads it, whatever statistics the server kept before.
#include "TestDatabase.h"

#include "platform/db/Query.h"
#include "platform/db/SessionTableStats.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace kavro::db {
namespace {

using test::DbTest;

TEST(SessionTablesOf, NamesTheTablesAndWhatTheStatementDoesToTheFirst)
{
    using Verb = SessionTableUse::Verb;
    const struct {
        const char* text;
        std::vector<QString> tables;
        Verb first;
    } cases[] = {
        {"SELECT 1 FROM kavro_fin.titulo t WHERE t.id IN (SELECT numero FROM pg_temp.clausula_in WHERE chave = ?)",
         {"pg_temp.clausula_in"}, Verb::Reads},
        {"INSERT INTO pg_temp.clausula_in ( chave , numero ) VALUES ( ? , ? )", {"pg_temp.clausula_in"}, Verb::Inserts},
        {"/*PRG# 1*/ INSERT  INTO\n pg_temp.clausula_in (chave) SELECT chave FROM pg_temp.outra",
         {"pg_temp.clausula_in", "pg_temp.outra"}, Verb::Inserts},
        {"DELETE FROM pg_temp.clausula_in WHERE chave = ?", {"pg_temp.clausula_in"}, Verb::Deletes},
        {"UPDATE pg_temp.clausula_in SET numero = 1", {"pg_temp.clausula_in"}, Verb::Updates},
        {"DELETE FROM kavro_fin.titulo WHERE id IN (SELECT numero FROM pg_temp.clausula_in)",
         {"pg_temp.clausula_in"}, Verb::Reads},
        {"SELECT 1 FROM kavro.config_kavro", {}, Verb::Reads},
    };
    for (const auto& c : cases) {
        const SessionTableUse use = sessionTablesOf(QString::fromUtf8(c.text));
        EXPECT_EQ(use.tables, c.tables) << c.text;
        EXPECT_EQ(use.first, c.first) << c.text;
    }
}

class SessionTableStatsDb : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        if (!isPostgres())
            GTEST_SKIP() << "SQLite plans its tables from their own statistics";
    }

    // The rows the planner expects a key of the IN-list table to have.
    int plannedRows(int chave) const
    {
        QSqlQuery q(db().qt());
        EXPECT_TRUE(q.exec(QStringLiteral("EXPLAIN SELECT numero FROM pg_temp.clausula_in WHERE chave = %1").arg(chave)))
            << q.lastError().text().toStdString();
        if (!q.next())
            return -1;
        const auto m = QRegularExpression(QStringLiteral("rows=(\\d+)")).match(q.value(0).toString());
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }

    void fill(int chave, int keys) const
    {
        Query q(db());
        q.sql() << "INSERT INTO KAVRO.CLAUSULA_IN (CHAVE, NUMERO) SELECT :CHAVE, G FROM GENERATE_SERIES(1, :N) G";
        q.paramByName("CHAVE").setAsInteger(chave);
        q.paramByName("N").setAsInteger(keys);
        q.execSql();
    }

    int readKeys(int chave) const
    {
        Query q(db());
        q.sql() << "SELECT COUNT(*) N FROM KAVRO.CLAUSULA_IN WHERE CHAVE = :CHAVE";
        q.paramByName("CHAVE").setAsInteger(chave);
        q.open();
        return q.fieldByName("N").asInteger();
    }
};

// Statistics taken while the table was empty (as a database-wide ANALYZE of a session gives them)
// would plan 10,000 keys as a handful; after the fill the next reading statement sees them.
TEST_P(SessionTableStatsDb, AFilledTableIsPlannedForItsRowsAndAnEmptiedOneForFew)
{
    exec("ANALYZE pg_temp.clausula_in");
    fill(9, 10000);
    EXPECT_EQ(readKeys(9), 10000);
    EXPECT_GE(plannedRows(9), 5000);

    // emptied and filled with a few keys: planned for few again
    exec("DELETE FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 9");
    fill(9, 3);
    EXPECT_EQ(readKeys(9), 3);
    EXPECT_LE(plannedRows(9), 50);
}

// A few keys cost no analysis: the statistics stay as they were.
TEST_P(SessionTableStatsDb, AFewKeysLeaveTheStatisticsAlone)
{
    fill(9, 10000);
    EXPECT_EQ(readKeys(9), 10000);
    const int planned = plannedRows(9);
    fill(10, 20);
    EXPECT_EQ(readKeys(10), 20);
    EXPECT_EQ(plannedRows(9), planned);
}

KAVRO_DB_TEST_SUITE(SessionTableStatsDb);

} // namespace
} // namespace kavro::db
