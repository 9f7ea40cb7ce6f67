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

// Three of the tests open a second named connection, take a lock in a transaction on db() and try
// for it from the other session with a limit of 50 or 100 ms, so a held lock shows as
// TableLockTimeout instead of a hang. The others check what is refused outright: no open
// transaction, an empty list, a blank or malformed name, another lock mode. Locks on tables and on
// free names follow the same pattern, and the second session is closed by name once its
// transactions have ended.
class TableLock : public DbTest {
protected:
    // Takes the lock through Query, as a block with a comment in its middle and two tables in one
    // list. SQLite has no LOCK TABLE, so there the text cannot run as written.
    static void lockBlock(const Database& d)
    {
        Query q(d);
        q.sql() << "begin" << "  lock table /*PRG #1753*/ kavro_mat.nota_saida, kavro_mat.nota_entrada in exclusive mode;"
                << "end;";
        q.execSql();
    }
    // The row belongs to the caller's transaction, and the user 'T' marks it for the count at the
    // end of the test.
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
        // Names only the second table of the block's list, so the wait shows that the lock covers
        // more than the first name.
        EXPECT_THROW(lockTablesExclusive(other, {"KAVRO_MAT.NOTA_ENTRADA"}, 100ms), TableLockTimeout);
        // the second session's transaction is still usable after the timeout
        Query read(other);
        // In PostgreSQL a failed statement leaves its transaction refusing all others until a
        // rollback, so this count succeeds only if the timeout was contained. It does not wait
        // either, because exclusive mode still lets plain reads through.
        read.sql() << "SELECT COUNT(*) N FROM KAVRO_MAT.NOTA_ENTRADA";
        EXPECT_NO_THROW(read.open());
        second.rollback();

        // Ends the lock and keeps the first row; the same request from the other session must then
        // succeed within its 100 ms.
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
    // One row from each session: "primeira" and "segunda".
    EXPECT_EQ(n.fieldByName("N").asInteger(), 2);
    Database::close("outra_sessao");
}

namespace {

// Kept outside the test because a Qt message handler is a plain function and cannot capture a
// local list.
QStringList avisosLock;
void guardaAvisoLock(QtMsgType, const QMessageLogContext&, const QString& m) { avisosLock << m; }

// The view lists only the statements of the session that asks, so the count must run on the
// connection under test. A failed query gives -1, which no real count can be.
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
        // Taken before the first timeout: a statement left behind by each of the three tries would
        // make the later count antes + 3.
        const int antes = preparadasNoServidor(other);
        avisosLock.clear();
        const QtMessageHandler anterior = qInstallMessageHandler(guardaAvisoLock);
        for (int i = 0; i < 3; ++i)
            EXPECT_THROW(lockTablesExclusive(other, {"KAVRO_MAT.NOTA_ENTRADA"}, 50ms), TableLockTimeout);
        // EXPECT_THROW records a failure and goes on, so the previous handler is put back whatever
        // the tries did.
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
    // Both calls must come before the Transaction below; after it, only the arguments can be the
    // reason for a refusal.
    EXPECT_THROW(lockBlock(db()), Error);
    EXPECT_THROW(lockTablesExclusive(db(), {"KAVRO_MAT.NOTA_ENTRADA"}), Error);
    Transaction t(db());
    EXPECT_THROW(lockTablesExclusive(db(), {"KAVRO_MAT.NOTA_ENTRADA; DROP TABLE X"}), SqlTranslationError);
    EXPECT_THROW(lockTablesExclusive(db(), {}), Error);
    Query shared(db());
    shared.sql() << "begin lock table kavro_mat.nota_entrada in share mode; end;";
    EXPECT_THROW(shared.execSql(), SqlTranslationError);
}

TEST_P(TableLock, ANameIsHeldUntilTheTransactionEndsAndOtherNamesStayFree)
{
    const Database other = database().openAnother("outra_sessao_nomes");
    const QString nome = QStringLiteral("KAVRO_MAT.NOTA_ENTRADA 1 35240311222333000181550010000001231000001235");
    // A name is a value, never part of the statement's text.
    const QString estranho = QStringLiteral("x'); SELECT pg_sleep(5); --");
    {
        Transaction first(db());
        lockNameExclusive(db(), nome);
        // taken again by its own transaction: no wait
        EXPECT_NO_THROW(lockNameExclusive(db(), nome, 50ms));
        struct Caso {
            QString nome;
            bool livre;
        };
        // The second name differs from the held one only by a final 0, so a comparison that cut
        // the name short would make it wait.
        const Caso casos[] = {{nome, false}, {nome + QStringLiteral("0"), true}, {estranho, true}};
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome.toStdString());
            Transaction second(other);
            bool livre = true;
            // Whether the call throws depends on the database, so the outcome goes into livre:
            // false, true, true on PostgreSQL and false three times on SQLite.
            try {
                lockNameExclusive(other, c.nome, 100ms);
            } catch (const TableLockTimeout& e) {
                livre = false;
                EXPECT_EQ(e.message(), QStringLiteral("Não foi possível bloquear %1: outra sessão o está gravando. "
                                                      "Tente de novo quando ela terminar.")
                                           .arg(c.nome));
            }
            // SQLite has one writer: while the first holds a name, every name waits.
            EXPECT_EQ(livre, c.livre && isPostgres());
            // the second session's transaction is still usable after the wait
            Query read(other);
            read.sql() << "SELECT COUNT(*) N FROM KAVRO_MAT.NOTA_ENTRADA";
            EXPECT_NO_THROW(read.open());
            // Gives up any name this round obtained, so the next case meets only the lock of the
            // first session.
            second.rollback();
        }
        first.commit();
    }
    Transaction second(other);
    EXPECT_NO_THROW(lockNameExclusive(other, nome, 100ms));
    second.rollback();
    Database::close("outra_sessao_nomes");
}

TEST_P(TableLock, ANameIsRefusedWithoutATransactionOrWhenEmpty)
{
    EXPECT_THROW(lockNameExclusive(db(), QStringLiteral("KAVRO_MAT.NOTA_ENTRADA 1 1")), Error);
    Transaction t(db());
    // A name of nothing but spaces counts as empty.
    EXPECT_THROW(lockNameExclusive(db(), QStringLiteral("  ")), Error);
}

KAVRO_DB_TEST_SUITE(TableLock);
