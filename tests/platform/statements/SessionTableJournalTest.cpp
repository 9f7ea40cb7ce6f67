// The session tables on SQLite keep their rollback journal in memory: what a transaction or a
// savepoint wrote into them is still taken back when it rolls back, and what it kept stays.
#include "TestDatabase.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QSqlQuery>

namespace kavro::db {
namespace {

using test::DbTest;

class SessionTableJournalDb : public DbTest {
protected:
    void insere(int chave, double numero) const
    {
        Query q(db());
        q.sql() << "INSERT INTO KAVRO.CLAUSULA_IN (CHAVE, NUMERO) VALUES (:CHAVE, :NUMERO)";
        q.paramByName("CHAVE").setAsInteger(chave);
        q.paramByName("NUMERO").setAsFloat(numero);
        q.execSql();
    }
    QStringList chaves() const { return linhas("SELECT CHAVE, NUMERO FROM KAVRO.CLAUSULA_IN ORDER BY CHAVE, NUMERO"); }
};

TEST_P(SessionTableJournalDb, RollbacksTakeTheSessionRowsBack)
{
    if (!isPostgres()) {
        QSqlQuery modo(db().qt());
        ASSERT_TRUE(modo.exec(QStringLiteral("PRAGMA temp.journal_mode")) && modo.next());
        EXPECT_EQ(modo.value(0).toString(), QStringLiteral("memory"));
    }
    insere(1, 10);   // on its own
    {
        Transaction t(db());
        insere(1, 11);
        {
            Transaction interna(db());   // a savepoint
            insere(2, 20);
            exec("DELETE FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 1");
            interna.rollback();
        }
        insere(3, 30);
        t.commit();
    }
    {
        Transaction t(db());
        exec("DELETE FROM KAVRO.CLAUSULA_IN");
        insere(4, 40);
        t.rollback();
    }
    EXPECT_EQ(chaves(), (QStringList{"1|10", "1|11", "3|30"}));
}

KAVRO_DB_TEST_SUITE(SessionTableJournalDb);

} // namespace
} // namespace kavro::db
