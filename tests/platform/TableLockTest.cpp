// Exclusive table locks: held by the transaction that takes them until it ends, waited for a bounded
// time by the other sessions.
#include "TestDatabase.h"

#include "platform/db/Query.h"
#include "platform/db/TableLock.h"
#include "platform/db/Transaction.h"

#include <QSqlQuery>

using namespace kavro;
using namespace kavro::db;
using namespace std::chrono_literals;
using kavro::test::DbTest;

class TableLock : public DbTest {
protected:
    static void lockBlock(const Database& d)
    {
        Query q(d);
        q.sql() << "begin" << "  lock table /*PRG #1753*/ kavro_mat.nota_saida, kavro_mat.nota_entrada in exclusive mode;"
                << "end;";
        q.execSql();
    }
    static void writeLog(const Database& d, const QString& form)
    {
        Query q(d);
        q.sql() << "INSERT INTO KAVRO.LOG_KAVRO (USUARIO, FORM) VALUES ('T', :F)";
        q.paramByName("F").setAsString(form);
        q.execSql();
    }
};

TEST_P(TableLock, HeldUntilTheTransactionEndsAndWaitedForABoundedTime)
{
    const Database other = database().openAnother("outra_sessao");
    {
        Transaction save(db());
        lockBlock(db());
        writeLog(db(), "primeira");

        Transaction second(other);
        EXPECT_THROW(lockTablesExclusive(other, {"KAVRO_MAT.NOTA_ENTRADA"}, 100ms), TableLockTimeout);
        // the second session's transaction is still usable after the timeout
        Query read(other);
        read.sql() << "SELECT COUNT(*) N FROM KAVRO_MAT.NOTA_ENTRADA";
        EXPECT_NO_THROW(read.open());
        second.rollback();

        save.commit();
    }
    {
        Transaction second(other);
        EXPECT_NO_THROW(lockTablesExclusive(other, {"KAVRO_MAT.NOTA_ENTRADA"}, 100ms));
        writeLog(other, "segunda");
        second.commit();
    }
    Query n(db());
    n.sql() << "SELECT COUNT(*) N FROM KAVRO.LOG_KAVRO WHERE USUARIO = 'T'";
    n.open();
    EXPECT_EQ(n.fieldByName("N").asInteger(), 2);
    Database::close("outra_sessao");
}

namespace {

QStringList avisosLock;
void guardaAvisoLock(QtMsgType, const QMessageLogContext&, const QString& m) { avisosLock << m; }

int preparadasNoServidor(const Database& d)
{
    QSqlQuery q(d.qt());
    // a plain text, not prepared: it adds none of its own
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements")) || !q.next())
        return -1;
    return q.value(0).toInt();
}

} // namespace

TEST_P(TableLock, ATimeoutFreesItsStatementOnTheServer)
{
    if (!isPostgres())
        GTEST_SKIP() << "statements prepared on the server are PostgreSQL's";
    const Database other = database().openAnother("outra_sessao_preparadas");
    {
        Transaction save(db());
        lockBlock(db());
        Transaction second(other);
        const int antes = preparadasNoServidor(other);
        avisosLock.clear();
        const QtMessageHandler anterior = qInstallMessageHandler(guardaAvisoLock);
        for (int i = 0; i < 3; ++i)
            EXPECT_THROW(lockTablesExclusive(other, {"KAVRO_MAT.NOTA_ENTRADA"}, 50ms), TableLockTimeout);
        qInstallMessageHandler(anterior);
        EXPECT_EQ(preparadasNoServidor(other), antes);
        EXPECT_TRUE(avisosLock.isEmpty()) << qPrintable(avisosLock.join(QStringLiteral(" | ")));
        second.rollback();
        save.rollback();
    }
    Database::close("outra_sessao_preparadas");
}

TEST_P(TableLock, RefusedWithoutATransactionOrWithANameOfAnotherForm)
{
    EXPECT_THROW(lockBlock(db()), Error);
    EXPECT_THROW(lockTablesExclusive(db(), {"KAVRO_MAT.NOTA_ENTRADA"}), Error);
    Transaction t(db());
    EXPECT_THROW(lockTablesExclusive(db(), {"KAVRO_MAT.NOTA_ENTRADA; DROP TABLE X"}), SqlTranslationError);
    EXPECT_THROW(lockTablesExclusive(db(), {}), Error);
    Query shared(db());
    shared.sql() << "begin lock table kavro_mat.nota_entrada in share mode; end;";
    EXPECT_THROW(shared.execSql(), SqlTranslationError);
}

KAVRO_DB_TEST_SUITE(TableLock);
