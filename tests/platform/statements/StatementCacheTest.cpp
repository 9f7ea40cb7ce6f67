// Prepared statements kept per connection: reused, emptied when the datasets move to another
// connection, prepared again after a change of the schema; the write-ahead log of SQLite and the
// page caches of its temporary b-trees.
#include "TestDatabase.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/StatementCache.h"
#include "platform/db/Transaction.h"

#include <QSqlQuery>
#include <sqlite3.h>

namespace kavro::db {
namespace {

using test::DbTest;

class StatementCacheDb : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        createTable(db());
        exec("INSERT INTO KAVRO.TESTE_CACHE (ID, NOME) VALUES (1, 'um')");
        exec("INSERT INTO KAVRO.TESTE_CACHE (ID, NOME) VALUES (2, 'dois')");
    }

    static void createTable(const Database& d)
    {
        for (const SchemaStatement& st : parseSchemaScript("CREATE TABLE KAVRO.TESTE_CACHE (ID NUMBER(10) PRIMARY KEY, NOME VARCHAR2(20));"))
            for (const QString& ddl : ddlFor(st, d.backend()))
                d.execNative(ddl);
    }

    static QString nomeDe(Query& q, double id)
    {
        q.close();
        q.paramByName("ID").setAsFloat(id);
        q.open();
        return q.isEmpty() ? QString() : q.fieldByName("NOME").asString();
    }

    void addColumn(const Database& d) const
    {
        const QString table = physicalName("KAVRO", "TESTE_CACHE", d.backend());
        d.execNative("ALTER TABLE " + table + " ADD COLUMN EXTRA VARCHAR(10)");
    }
};

} // namespace

TEST_P(StatementCacheDb, ARunAgainReusesThePreparedStatement)
{
    Query q(db());
    q.sql() << "SELECT NOME FROM KAVRO.TESTE_CACHE WHERE ID = :ID";
    EXPECT_EQ(nomeDe(q, 1), "um");
    const StatementCacheStats first = db().statementCacheStats();
    EXPECT_EQ(nomeDe(q, 2), "dois");
    // another dataset over the same text shares the idle statement
    Query other(db());
    other.sql() << "SELECT NOME FROM KAVRO.TESTE_CACHE WHERE ID = :ID";
    EXPECT_EQ(nomeDe(other, 1), "um");
    const StatementCacheStats after = db().statementCacheStats();
    EXPECT_EQ(after.prepared, first.prepared);
    EXPECT_EQ(after.reused, first.reused + 2);
    // both open, each with its own rows
    EXPECT_EQ(q.fieldByName("NOME").asString(), "dois");
    EXPECT_EQ(other.fieldByName("NOME").asString(), "um");
}

TEST_P(StatementCacheDb, ADatasetOpenedAgainFollowsItsTextAndItsParameters)
{
    Query q(db());
    const QString porId = QStringLiteral("SELECT NOME FROM KAVRO.TESTE_CACHE WHERE ID = COALESCE(:ID, 2)");
    q.sql() << porId;
    // a Null of no type stands as the literal NULL; a number then, a slot of its type
    q.open();
    EXPECT_EQ(q.fieldByName("NOME").asString(), "dois");
    EXPECT_EQ(nomeDe(q, 1), "um");
    // another text, other parameters, then the first text again: its parameters as they are now
    q.close();
    q.sql() = QStringList{QStringLiteral("SELECT NOME FROM KAVRO.TESTE_CACHE WHERE NOME = :NOME AND ID > :MINIMO")};
    q.paramByName("NOME").setAsString("dois");
    q.paramByName("MINIMO").setAsFloat(1);
    q.open();
    EXPECT_EQ(q.fieldByName("NOME").asString(), "dois");
    q.close();
    q.sql() = QStringList{porId};
    q.open();
    EXPECT_EQ(q.fieldByName("NOME").asString(), "dois");
    EXPECT_EQ(nomeDe(q, 1), "um");
    EXPECT_EQ(nomeDe(q, 3), QString());
}

TEST_P(StatementCacheDb, WritesAndFailuresKeepTheirResults)
{
    Query ins(db());
    ins.sql() << "INSERT INTO KAVRO.TESTE_CACHE (ID, NOME) VALUES (:ID, :NOME)";
    for (int id : {3, 4}) {
        ins.paramByName("ID").setAsFloat(id);
        ins.paramByName("NOME").setAsString(QString("n%1").arg(id));
        EXPECT_EQ(ins.execSql(), 1);
    }
    // a key taken: the error, then the statement runs again as well as before
    ins.paramByName("ID").setAsFloat(3);
    EXPECT_THROW(ins.execSql(), DatabaseError);
    ins.paramByName("ID").setAsFloat(5);
    EXPECT_EQ(ins.execSql(), 1);
    EXPECT_EQ(linhas("SELECT ID, NOME FROM KAVRO.TESTE_CACHE WHERE ID > 2 ORDER BY ID"),
              QStringList({"3|n3", "4|n4", "5|n4"}));
}

TEST_P(StatementCacheDb, MovingTheDatasetsPreparesAgain)
{
    Database::setAlias("Data_Base", db());
    Query q("Data_Base");
    q.sql() << "SELECT NOME FROM KAVRO.TESTE_CACHE WHERE ID = :ID";
    EXPECT_EQ(nomeDe(q, 1), "um");
    ASSERT_GT(db().statementCacheStats().idle, 0u);
    const int prepared = db().statementCacheStats().prepared;

    // DBSync: the datasets of the name are closed, the connection's statements freed
    Query::closeDatasets("Data_Base");
    EXPECT_FALSE(q.active());
    EXPECT_EQ(db().statementCacheStats().idle, 0u);
    EXPECT_EQ(nomeDe(q, 2), "dois");
    EXPECT_EQ(db().statementCacheStats().prepared, prepared + 1);

    // and to another connection: its own statements, its own rows
    test::TestDatabase other(GetParam());
    createTable(other.db());
    Query ins(other.db());
    ins.sql() << "INSERT INTO KAVRO.TESTE_CACHE (ID, NOME) VALUES (2, 'outra')";
    ins.execSql();
    Query::closeDatasets("Data_Base");
    Database::setAlias("Data_Base", other.db());
    EXPECT_EQ(nomeDe(q, 2), "outra");
    q.close();
    Database::removeAlias("Data_Base");
}

TEST_P(StatementCacheDb, AnAddedColumnIsReadAfterTheSchemaChanges)
{
    Query q(db());
    q.sql() << "SELECT * FROM KAVRO.TESTE_CACHE WHERE ID = :ID";
    EXPECT_EQ(nomeDe(q, 1), "um");
    EXPECT_EQ(q.fieldCount(), 2);

    // changed on this connection: the statements kept are freed
    addColumn(db());
    EXPECT_EQ(db().statementCacheStats().idle, 0u);
    exec("UPDATE KAVRO.TESTE_CACHE SET EXTRA = 'x' WHERE ID = 1");
    EXPECT_EQ(nomeDe(q, 1), "um");
    ASSERT_EQ(q.fieldCount(), 3);
    EXPECT_EQ(q.fieldByName("EXTRA").asString(), "x");
}

TEST_P(StatementCacheDb, AColumnAddedByAnotherSessionIsRead)
{
    Query q(db());
    q.sql() << "SELECT * FROM KAVRO.TESTE_CACHE WHERE ID = :ID";
    EXPECT_EQ(nomeDe(q, 2), "dois");
    const int prepared = db().statementCacheStats().prepared;
    {
        Database other = database().openAnother("cache_outra");
        addColumn(other);
        Database::close("cache_outra");
    }
    // the kept statement is stale: prepared again (PostgreSQL reports it, SQLite follows by itself)
    EXPECT_EQ(nomeDe(q, 2), "dois");
    ASSERT_EQ(q.fieldCount(), 3);
    EXPECT_TRUE(q.fieldByName("EXTRA").isNull());
    if (isPostgres()) {
        EXPECT_EQ(db().statementCacheStats().prepared, prepared + 1);
    }
}

TEST_P(StatementCacheDb, TheCacheIsEmptiedWhenTheConnectionCloses)
{
    test::TestDatabase other(GetParam());
    createTable(other.db());
    Query q(other.db());
    q.sql() << "SELECT NOME FROM KAVRO.TESTE_CACHE WHERE ID = :ID";
    EXPECT_EQ(nomeDe(q, 1), QString());
    EXPECT_GT(other.db().statementCacheStats().idle, 0u);
    const Database handle = other.db();
    Database::close(other.connectionName());
    EXPECT_EQ(handle.statementCacheStats().idle, 0u);
    q.close();
    EXPECT_THROW(nomeDe(q, 1), Error);
}

TEST_P(StatementCacheDb, ASecondSessionSeesCommittedRowsWhileAWriterWorks)
{
    Database reader = database().openAnother("cache_leitora");
    {
        Transaction unit(db());
        exec("INSERT INTO KAVRO.TESTE_CACHE (ID, NOME) VALUES (3, 'pendente')");
        Query q(reader);
        q.sql() << "SELECT NOME FROM KAVRO.TESTE_CACHE ORDER BY ID";
        q.open();   // does not wait for the writer
        QStringList nomes;
        for (; !q.eof(); q.next())
            nomes << q.fieldByName("NOME").asString();
        EXPECT_EQ(nomes, QStringList({"um", "dois"}));
        unit.commit();
    }
    {
        // a reader inside a transaction of its own does not hold the writer's commit back (on a
        // rollback journal the commit waits for the reader's lock)
        Transaction leitura(reader);
        Query q(reader);
        q.sql() << "SELECT COUNT(*) N FROM KAVRO.TESTE_CACHE";
        q.open();
        EXPECT_EQ(q.fieldByName("N").asInteger(), 3);
        Transaction unit(db());
        exec("INSERT INTO KAVRO.TESTE_CACHE (ID, NOME) VALUES (4, 'quatro')");
        EXPECT_NO_THROW(unit.commit());
        leitura.rollback();
    }
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO.TESTE_CACHE"), QStringList({"4"}));
    Database::close("cache_leitora");
}

KAVRO_DB_TEST_SUITE(StatementCacheDb);

TEST(StatementCacheSqlite, ANewDatabaseRunsOnTheWriteAheadLog)
{
    test::TestDatabase t(Backend::SQLite);
    // read natively: a dataset opens only statements that answer rows by their verb
    QSqlQuery mode(t.db().qt());
    ASSERT_TRUE(mode.exec(QStringLiteral("PRAGMA journal_mode")) && mode.next());
    EXPECT_EQ(mode.value(0).toString().toLower(), "wal");
    QSqlQuery sync(t.db().qt());
    ASSERT_TRUE(sync.exec(QStringLiteral("PRAGMA synchronous")) && sync.next());
    EXPECT_EQ(sync.value(0).toInt(), 2);   // FULL
}

TEST(StatementCacheSqlite, ATemporaryTreeTakesNoBulkOfPages)
{
    test::TestDatabase t(Backend::SQLite);
    QSqlQuery q(t.db().qt());
    // a list of constants after IN is built into a temporary b-tree at each run
    ASSERT_TRUE(q.prepare(QStringLiteral("SELECT 1 WHERE ? IN ('020', '030', '040', '041', '050', '070', '090')")));
    sqlite3_int64 atual = 0;
    sqlite3_int64 maior = 0;
    sqlite3_status64(SQLITE_STATUS_MALLOC_SIZE, &atual, &maior, 1);
    for (int i = 0; i < 3; ++i) {
        q.bindValue(0, QStringLiteral("041"));
        ASSERT_TRUE(q.exec() && q.next());
    }
    sqlite3_status64(SQLITE_STATUS_MALLOC_SIZE, &atual, &maior, 0);
    EXPECT_GT(maior, 0);
    EXPECT_LT(maior, 20 * 4096);   // the default bulk: 20 pages and their headers
}

TEST(StatementCacheUnit, TheLeastRecentlyUsedGoesFirst)
{
    LruCache<int> cache(2);
    cache.put("a", 1);
    cache.put("b", 2);
    ASSERT_NE(cache.find("a"), nullptr);   // a is now the most recent
    cache.put("c", 3);
    EXPECT_EQ(cache.find("b"), nullptr);
    EXPECT_EQ(*cache.find("a"), 1);
    EXPECT_EQ(*cache.find("c"), 3);
    EXPECT_EQ(cache.take("a"), 1);
    EXPECT_EQ(cache.find("a"), nullptr);
    EXPECT_EQ(cache.size(), 1u);
}

TEST(StatementCacheUnit, AValueCheckedOutKeepsItsPlaceUntilItIsPutBack)
{
    LruCache<int> cache(2);
    cache.put("a", 1);
    cache.put("b", 2);
    EXPECT_EQ(cache.checkOut("a"), 1);
    EXPECT_EQ(cache.size(), 1u);           // a vacant entry holds nothing
    EXPECT_EQ(cache.find("a"), nullptr);
    EXPECT_EQ(cache.checkOut("a"), 0);     // a second taker finds nothing
    cache.put("a", 3);                     // back, now the most recent
    EXPECT_EQ(cache.size(), 2u);
    cache.put("c", 4);                     // b, the least recent, goes
    EXPECT_EQ(cache.find("b"), nullptr);
    EXPECT_EQ(*cache.find("a"), 3);
    // a vacant entry counts against the bound and goes as the least recent one
    EXPECT_EQ(cache.checkOut("c"), 4);
    cache.put("d", 5);
    cache.put("e", 6);
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache.find("a"), nullptr);
    cache.put("c", 7);                     // its entry went: a new one
    EXPECT_EQ(*cache.find("c"), 7);
    EXPECT_EQ(cache.take("c"), 7);
    EXPECT_EQ(cache.find("c"), nullptr);
}

TEST(StatementCacheUnit, SchemaChangesAreKnownByTheirFirstWord)
{
    const std::pair<const char*, bool> cases[] = {
        {"CREATE TABLE x (a int)", true},
        {"  /* PRG */ alter table x add column b int", true},
        {"-- note\nDROP INDEX ix", true},
        {"SELECT created FROM x", false},
        {"UPDATE x SET a = 1", false},
        {"INSERT INTO x SELECT * FROM y", false},
        {"", false},
    };
    for (const auto& [sql, ddl] : cases)
        EXPECT_EQ(changesSchema(QString::fromUtf8(sql)), ddl) << sql;
}

} // namespace kavro::db
