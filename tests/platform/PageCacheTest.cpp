// The page cache a large value is written with: SQLite's small one while the connection's cache
// holds little, the connection's own otherwise, and the value committed whole either way.
#include "TestDatabase.h"

#include "platform/db/PageCache.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QSqlQuery>

using namespace kavro;
using namespace kavro::db;
using kavro::test::DbTest;

namespace {

constexpr qint64 kMiB = 1024 * 1024;

qint64 cacheSize(const Database& d)
{
    QSqlQuery q(d.qt());
    q.exec(QStringLiteral("PRAGMA cache_size"));
    return q.next() ? q.value(0).toLongLong() : 0;
}

} // namespace

TEST(SmallPageCache, ChosenWhenTheValueWouldGrowTheCacheMoreThanItGivesUp)
{
    const struct {
        qint64 used, capacity, value;
        bool small;
    } casos[] = {
        {100 * 1024, 64 * kMiB, 1 * kMiB, true},        // a fresh connection
        {2 * kMiB + 4096, 64 * kMiB, 1 * kMiB, true},   // right after such a write
        {64 * kMiB, 64 * kMiB, 1 * kMiB, false},        // a warm cache: nothing to grow
        {30 * kMiB, 64 * kMiB, 1 * kMiB, false},        // would give up more than the value takes
        {30 * kMiB, 64 * kMiB, 40 * kMiB, true},        // grows by 34 MiB, gives up 28 MiB
        {0, 2000 * 1024, 10 * kMiB, false},             // the cache is already the small one
        {0, 64 * kMiB, 0, false},                       // nothing to write
    };
    for (const auto& c : casos)
        EXPECT_EQ(useSmallCache(c.used, c.capacity, c.value), c.small) << c.used << " " << c.capacity << " " << c.value;
}

class PageCache : public DbTest {
protected:
    // A notification with an attachment of `bytes`, written in one unit; the attachment's id.
    int writeAttachment(int id, qint64 bytes, bool* smallCache = nullptr, qint64* sizeDuring = nullptr)
    {
        Transaction t(db());
        Query n(db());
        n.sql() << "INSERT INTO KAVRO.NOTIFICACAO (ID_NOTIFICACAO, TIPO, ENVIADO) VALUES (:ID, 'E', 0)";
        n.paramByName("ID").setAsInteger(id);
        n.execSql();
        Query a(db());
        a.sql() << "INSERT INTO KAVRO.NOTIFICACAO_ANEXO (ID_NOTIFICACAO_ANEXO, ID_NOTIFICACAO, ANEXO, NOME_ARQUIVO)"
                << " VALUES (:ID, :ID, :ANEXO, 'boleto.pdf')";
        a.paramByName("ID").setAsInteger(id);
        a.paramByName("ANEXO").setAsBlob(conteudo(id, bytes));
        {
            const LargeValueWrite grande(db(), bytes);
            if (smallCache)
                *smallCache = grande.smallCache();
            if (sizeDuring && !isPostgres())
                *sizeDuring = cacheSize(db());
            a.execSql();
        }
        t.commit();
        return id;
    }
    static QByteArray conteudo(int id, qint64 bytes)
    {
        QByteArray b(bytes, '\0');
        for (qint64 i = 0; i < bytes; ++i)
            b[i] = char((i * 31 + id) & 0xFF);
        return b;
    }
    QByteArray stored(int id) const
    {
        Query q(db());
        q.sql() << "SELECT ANEXO FROM KAVRO.NOTIFICACAO_ANEXO WHERE ID_NOTIFICACAO_ANEXO = :ID";
        q.paramByName("ID").setAsInteger(id);
        q.open();
        return q.fieldByName("ANEXO").asBytes();
    }
};

TEST_P(PageCache, ALargeValueOfAFreshConnectionGoesThroughTheSmallCacheAndIsCommittedWhole)
{
    bool small = true;
    qint64 during = 0;
    writeAttachment(1, 3 * kMiB, &small, &during);
    EXPECT_EQ(stored(1), conteudo(1, 3 * kMiB));
    if (isPostgres()) {
        EXPECT_FALSE(small);
        return;
    }
    EXPECT_TRUE(small);
    EXPECT_EQ(during, -kSqliteSmallCacheKiB);
    EXPECT_EQ(cacheSize(db()), -kSqliteCacheKiB);
}

TEST_P(PageCache, AWarmCacheIsLeftAsItIs)
{
    if (isPostgres())
        GTEST_SKIP() << "SQLite's page cache";
    // cached pages of an earlier value, written with the connection's own cache
    {
        Transaction t(db());
        Query a(db());
        a.sql() << "INSERT INTO KAVRO.NOTIFICACAO (ID_NOTIFICACAO, TIPO, ENVIADO) VALUES (1, 'E', 0)";
        a.execSql();
        Query b(db());
        b.sql() << "INSERT INTO KAVRO.NOTIFICACAO_ANEXO (ID_NOTIFICACAO_ANEXO, ID_NOTIFICACAO, ANEXO) VALUES (1, 1, :ANEXO)";
        b.paramByName("ANEXO").setAsBlob(conteudo(1, 8 * kMiB));
        b.execSql();
        t.commit();
    }
    bool small = true;
    qint64 during = 0;
    writeAttachment(2, 1 * kMiB, &small, &during);
    EXPECT_FALSE(small);
    EXPECT_EQ(during, -kSqliteCacheKiB);
    EXPECT_EQ(stored(2), conteudo(2, 1 * kMiB));
}

KAVRO_DB_TEST_SUITE(PageCache);
