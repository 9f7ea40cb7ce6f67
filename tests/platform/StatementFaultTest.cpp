// The statement layer's fault hook: the armed statement fails as a lost connection does, through the
// error path of a real failure, whatever kind of statement it is; the work of the unit it breaks is
// undone and the connection keeps working.
#include "TestDatabase.h"

#include "platform/db/Query.h"
#include "platform/db/Sequences.h"
#include "platform/db/StatementFaults.h"
#include "platform/db/Transaction.h"

using namespace kavro;
using namespace kavro::db;
using kavro::test::DbTest;

namespace {

class StatementFault : public DbTest {
protected:
    int logRows() const
    {
        Query n(db());
        n.sql() << "SELECT COUNT(*) N FROM KAVRO.LOG_KAVRO WHERE USUARIO = 'FALHA'";
        n.open();
        return n.fieldByName("N").asInteger();
    }
    // One unit with every kind of statement: its start, an insert, a block (a savepoint with a write
    // and its release), a sequence number, a native statement and the commit.
    void unitOfWork() const
    {
        Transaction t(db());
        Query insert(db());
        insert.sql() << "INSERT INTO KAVRO.LOG_KAVRO (USUARIO, FORM) VALUES ('FALHA', :F)";
        insert.paramByName("F").setAsString("direto");
        insert.execSql();
        Query block(db());
        block.sql() << "BEGIN" << " INSERT INTO KAVRO.LOG_KAVRO (USUARIO, FORM) VALUES ('FALHA', :F);" << "END;";
        block.paramByName("F").setAsString("bloco");
        block.execSql();
        nextSequenceValue(db(), "KAVRO_MAT.SQ_NOTA_ENTRADA");
        db().execNative("SELECT 1");
        t.commit();
    }
};

TEST_P(StatementFault, EachStatementOfAUnitFailsAsALostConnectionAndLeavesNothingWritten)
{
    // off unless armed
    EXPECT_FALSE(StatementFaults::armed(db()));
    int failures = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        ASSERT_LT(n, 50) << "the unit never succeeded";
        bool fired = false;
        {
            ScopedStatementFault fault(db(), n);
            try {
                unitOfWork();
            } catch (const DatabaseError& e) {
                EXPECT_TRUE(fault.fired());
                EXPECT_TRUE(e.message().contains(isPostgres() ? "server closed the connection unexpectedly"
                                                              : "disk I/O error"))
                    << e.message().toStdString();
                fired = true;
            }
            if (!fired) {
                EXPECT_FALSE(fault.fired());
                EXPECT_LT(StatementFaults::sent(db()), n);
            }
        }
        EXPECT_EQ(db().transactionDepth(), 0);
        if (!fired) {
            EXPECT_EQ(logRows(), 2);
            break;
        }
        ++failures;
        // the unit was undone, the hook is off again and the connection answers
        EXPECT_FALSE(StatementFaults::armed(db()));
        EXPECT_EQ(logRows(), 0);
    }
    // begin, insert, savepoint, block insert, release, sequence, native, commit
    EXPECT_EQ(failures, 8);
}

TEST_P(StatementFault, ARollbackIsNeverTheFailedStatement)
{
    // armed past the failing statement: the rollbacks of the error path do not count
    Transaction outer(db());
    {
        Transaction inner(db());
        ScopedStatementFault fault(db(), 2);
        Query insert(db());
        insert.sql() << "INSERT INTO KAVRO.LOG_KAVRO (USUARIO, FORM) VALUES ('FALHA', 'x')";
        insert.execSql();
        inner.rollback();
        EXPECT_FALSE(fault.fired());
        EXPECT_EQ(StatementFaults::sent(db()), 1);
    }
    outer.commit();
    EXPECT_EQ(logRows(), 0);
}

} // namespace

KAVRO_DB_TEST_SUITE(StatementFault);
