// Stored-procedure blocks as the screens send them: one call, or one call followed by COMMIT.
#include "TestDatabase.h"

#include "platform/db/Query.h"
#include "platform/db/StoredProcedures.h"
#include "platform/db/Transaction.h"

using namespace kavro;
using namespace kavro::db;
using kavro::test::DbTest;

class ProcedureBlocks : public DbTest {
protected:
    // Only rows of user 'T' are read, so other log rows cannot disturb the comparison, and the
    // sort makes it independent of the order of writing.
    QStringList forms() const
    {
        Query q(db());
        q.sql() << "SELECT FORM FROM KAVRO.LOG_KAVRO WHERE USUARIO = 'T' ORDER BY FORM";
        q.open();
        QStringList out;
        for (; !q.eof(); q.next())
            out << q.field(0).asString();
        return out;
    }
};

TEST_P(ProcedureBlocks, ABlockEndingInCommitNeverCommitsTheCallersWork)
{
    // The insert runs on the connection handed in, so its row belongs to whatever transaction is
    // open there.
    registerProcedure("KAVRO.TESTE_GRAVA_LOG", [](const Database& d, ProcedureArgs& a) {
        Query q(d);
        q.sql() << "INSERT INTO KAVRO.LOG_KAVRO (USUARIO, FORM) VALUES ('T', :F)";
        q.paramByName("F").setAsString(a.at(0).toString());
        q.execSql();
    });
    auto block = [&](const QString& text) {
        Query q(db());
        q.sql() << "Begin" << "  Kavro.teste_grava_log(" + text + ");" << "commit;" << "End;";
        q.execSql();
    };
    {
        // With a transaction already open, the block's COMMIT must not end it: the rollback has to
        // take away 'do chamador' and 'dentro' alike.
        Transaction caller(db());
        exec("INSERT INTO KAVRO.LOG_KAVRO (USUARIO, FORM) VALUES ('T', 'do chamador')");
        block("'dentro'");
        caller.rollback();
    }
    // With no transaction around it, the row stays, so 'sozinho' is the one form left.
    block("'sozinho'");
    EXPECT_EQ(forms(), QStringList({"sozinho"}));
    EXPECT_FALSE(db().inTransaction());

    const auto call = parseProcedureCall(" begin    \n    kavro.x(:p); \n end;    ");
    ASSERT_TRUE(call.has_value());
    EXPECT_FALSE(call->commit);
}

KAVRO_DB_TEST_SUITE(ProcedureBlocks);
