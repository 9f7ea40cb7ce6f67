// Blocks of several statements as the screens send them: replication mode around calls, writes and
// COMMIT inside a block, table functions, and the own numbering of invoices across sessions.
#include "ScopedSettings.h"
#include "TestDatabase.h"

#include "dbpackages/GERAR_NUMERO_NFE.h"
#include "dbpackages/PKG_RPL.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProcedures.h"
#include "platform/db/TableLock.h"
#include "platform/db/Transaction.h"

using namespace kavro;
using namespace kavro::db;
using namespace kavro::dbpackages;
using kavro::test::DbTest;

// The test procedure KAVRO.TESTE_FALHA registered here stands between the statements of the blocks
// below. It reports what it saw during the call and fails on demand, so a test can look both
// inside a block and at what is left after it.
class RoutineBlocks : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The mode is recorded before the argument is looked at, so a call that raises still
        // leaves its observation in modeSeen. Only the argument "falha" raises; another value,
        // such as "ok", lets the block go on.
        registerProcedure("KAVRO.TESTE_FALHA", [](const Database& d, ProcedureArgs& a) {
            modeSeen = PKG_RPL::emModoReplicacao(d);
            if (a.at(0).toString() == "falha")
                throw DatabaseError("ORA-20000: falhou", "ORA-20000: falhou");
        });
    }
    // Counts through the fixture's own connection, which also sees rows it has not committed yet.
    // A zero after a rollback therefore means the row is really gone, not merely hidden from the
    // reader.
    int logs(const QString& form) const
    {
        Query q(db());
        q.sql() << "SELECT COUNT(*) N FROM KAVRO.LOG_KAVRO WHERE FORM = :F";
        q.paramByName("F").setAsString(form);
        q.open();
        return int(q.fieldByName("N").asInteger());
    }
    // Takes the next number the way a screen does, by a SELECT from DUAL, so drawing a number is a
    // side effect of open(). A refused kind or a lock timeout therefore surfaces as an exception
    // from this helper.
    static QVariant numero(const Database& d, double empresa, const QString& tipo)
    {
        Query q(d);
        q.sql() << "SELECT /*PRG #1753*/ KAVRO_MAT.GERAR_NUMERO_NFE(:CODIGO_EMPRESA,:TIPO_NOTA) NUMERO_NOTA FROM DUAL";
        q.paramByName("CODIGO_EMPRESA").setAsFloat(empresa);
        q.paramByName("TIPO_NOTA").setAsString(tipo);
        q.open();
        return q.fieldByName("NUMERO_NOTA").value();
    }
    // Static because the registered procedure captures nothing and has no fixture object to write
    // to. The value outlives a call and a test, so whoever checks it must reset it first.
    static inline bool modeSeen = false;
};

TEST_P(RoutineBlocks, ReplicationModeIsOffAfterEveryBlockAlsoWhenACallBetweenRaises)
{
    struct Case {
        const char* name;
        QStringList block;
        const char* argument;
        bool raises;
        // What TESTE_FALHA saw during the call. The last two blocks never call it, so they expect
        // the false set before the run, which says nothing about the mode inside them.
        bool modeInside;
    } const cases[] = {
        {"the pair around a call",
         {"BEGIN", " KAVRO.PKG_RPL.ENABLE_REPLICATION_MODE; ", " KAVRO.TESTE_FALHA(:P);",
          " KAVRO.PKG_RPL.DISABLE_REPLICATION_MODE; ", "END;"},
         "ok", false, true},
        {"a failing call between",
         {"BEGIN", " KAVRO.PKG_RPL.ENABLE_REPLICATION_MODE; ", " KAVRO.TESTE_FALHA(:P);",
          " KAVRO.PKG_RPL.DISABLE_REPLICATION_MODE; ", "END;"},
         "falha", true, true},
        {"a failing write between, with its commit",
         {"begin", " kavro.pkg_rpl.enable_replication_mode;", " update kavro.nao_existe set x = :P;", " commit;",
          " kavro.pkg_rpl.disable_replication_mode;", "end;"},
         "x", true, false},
        {"a disable without an enable",
         {"BEGIN", " UPDATE KAVRO.LOG_KAVRO SET OBSERVACAO = :P WHERE 1 = 0;", " KAVRO.PKG_RPL.DISABLE_REPLICATION_MODE; ", "END;"},
         "x", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset the true left by the second case would still be there in the third,
        // whose block never reaches TESTE_FALHA.
        modeSeen = false;
        Query q(db());
        q.sql() = c.block;
        q.paramByName("P").setAsString(c.argument);
        if (c.raises)
            EXPECT_THROW(q.execSql(), DatabaseError);
        else
            EXPECT_NO_THROW(q.execSql());
        EXPECT_EQ(modeSeen, c.modeInside);
        // Checked after failing blocks too: there the raise comes before the block's DISABLE line,
        // so the mode has to be switched off by the way the block is run.
        EXPECT_FALSE(PKG_RPL::emModoReplicacao(db()));
    }

    // the scoped form of the code
    try {
        // The throw leaves the scope of modo, whose destructor runs before the handler is entered;
        // the check after the handler shows that this alone ends the mode.
        PKG_RPL::ModoReplicacao modo(db());
        EXPECT_TRUE(PKG_RPL::emModoReplicacao(db()));
        throw Error("falhou");
    } catch (const Error&) {
    }
    EXPECT_FALSE(PKG_RPL::emModoReplicacao(db()));
    // the mode is the session's own
    const Database other = database().openAnother("outra_sessao");
    PKG_RPL::ENABLE_REPLICATION_MODE(db());
    EXPECT_FALSE(PKG_RPL::emModoReplicacao(other));
    PKG_RPL::DISABLE_REPLICATION_MODE(db());
    Database::close("outra_sessao");
}

TEST_P(RoutineBlocks, ABlockIsOneUnitAndItsCommitKeepsTheCallersWorkOpen)
{
    // The insert stands before the call, so with "falha" there is already a write to undo when the
    // error comes, and the COMMIT is not reached.
    auto block = [&](const QString& form, const QString& argument) {
        Query q(db());
        q.sql() << "BEGIN" << " INSERT INTO KAVRO.LOG_KAVRO (USUARIO, FORM) VALUES ('T', :F);" << " KAVRO.TESTE_FALHA(:P);"
                << " COMMIT;" << "END;";
        q.paramByName("F").setAsString(form);
        q.paramByName("P").setAsString(argument);
        q.execSql();
    };
    {
        // Inside a caller's transaction the block's COMMIT must not end it. If it did,
        // inTransaction() would be false and the rollback could no longer remove the two rows
        // counted below.
        Transaction caller(db());
        exec("INSERT INTO KAVRO.LOG_KAVRO (USUARIO, FORM) VALUES ('T', 'do chamador')");
        block("do bloco", "ok");
        EXPECT_TRUE(db().inTransaction());
        caller.rollback();
    }
    EXPECT_EQ(logs("do chamador"), 0);
    EXPECT_EQ(logs("do bloco"), 0);
    EXPECT_THROW(block("falhou", "falha"), DatabaseError);
    EXPECT_EQ(logs("falhou"), 0);   // the failing call undid the block's own write
    // With no transaction around it the block's own COMMIT counts: the row stays and no
    // transaction is left open.
    block("sozinho", "ok");
    EXPECT_EQ(logs("sozinho"), 1);
    EXPECT_FALSE(db().inTransaction());

    // A block within a block is refused with a translation error, not a database error, which is
    // why :P is given no value here.
    Query nested(db());
    nested.sql() << "BEGIN" << "  BEGIN KAVRO.TESTE_FALHA(:P); END;" << "END;";
    EXPECT_THROW(nested.execSql(), SqlTranslationError);
}

TEST_P(RoutineBlocks, ATableFunctionIsReadFromTheConnectionsOwnRowsForItsArguments)
{
    // The function fills KAVRO.CLAUSULA_IN, the table named at its registration, and the SELECT
    // then reads those rows. The first argument is how many rows to write, numbered from 1, and
    // the second is the CHAVE they carry.
    registerTableFunction("KAVRO.TESTE_LINHAS", "KAVRO.CLAUSULA_IN", [](const Database& d, ProcedureArgs& a) {
        for (int i = 1; i <= a.at(0).toInt(); ++i) {
            Query q(d);
            q.sql() << "INSERT INTO KAVRO.CLAUSULA_IN (CHAVE, NUMERO) VALUES (:C, :N)";
            q.paramByName("C").setAsFloat(a.at(1).toDouble());
            q.paramByName("N").setAsFloat(i);
            q.execSql();
        }
    });
    // The key 7 stands in both the call and the WHERE. Three rows give 1 + 2 + 3 = 6 and two give
    // 1 + 2 = 3; had the first read's rows remained, the second would count 5 with a sum of 9.
    auto read = [](const Database& d, int rows) {
        Query q(d);
        q.sql() << "SELECT COUNT(*) N, SUM(T.NUMERO) S" << "  FROM TABLE(KAVRO.TESTE_LINHAS(:Q, 7)) T"
                << " WHERE T.CHAVE = 7";
        q.paramByName("Q").setAsFloat(rows);
        q.open();
        return std::pair<qlonglong, double>{q.fieldByName("N").asInteger(), q.fieldByName("S").asFloat()};
    };
    EXPECT_EQ(read(db(), 3), (std::pair<qlonglong, double>{3, 6}));
    EXPECT_EQ(read(db(), 2), (std::pair<qlonglong, double>{2, 3}));   // emptied before each statement
    const Database other = database().openAnother("outra_sessao");
    Query rows(other);
    rows.sql() << "SELECT COUNT(*) N FROM KAVRO.CLAUSULA_IN";
    rows.open();
    EXPECT_EQ(rows.fieldByName("N").asInteger(), 0);
    Database::close("outra_sessao");

    // Both calls would fill the same table within one statement, mixing their rows, so the
    // statement is refused.
    Query twice(db());
    twice.sql() << "SELECT 1 FROM TABLE(KAVRO.TESTE_LINHAS(1, 1)) A, TABLE(KAVRO.TESTE_LINHAS(2, 1)) B";
    EXPECT_THROW(twice.open(), SqlTranslationError);
}

TEST_P(RoutineBlocks, OwnNumbersAreNeverSharedBetweenSessions)
{
    test::ScopedSettings settings;
    // Keeps the wait for the lock short, since one of the calls below is meant to run into the
    // timeout.
    settings.set("database/lock_timeout", 150);
    EXPECT_EQ(numero(db(), 1, "NE").toDouble(), 1);
    EXPECT_EQ(numero(db(), 1, "NE").toDouble(), 2);
    EXPECT_EQ(numero(db(), 1, "DS").toDouble(), 1);    // a counter per kind
    EXPECT_EQ(numero(db(), 2, "NE").toDouble(), 1);    // and per company
    EXPECT_THROW(numero(db(), 1, "XX"), DatabaseError);

    const Database other = database().openAnother("outra_sessao");
    {
        // The number is drawn inside an open transaction, so its counter stays held until that
        // transaction ends. This is what makes the second session wait, and what lets a rollback
        // give the number back.
        Transaction save(db());
        EXPECT_EQ(numero(db(), 1, "NEP").toDouble(), 1);
        // while the first session's transaction is open the second waits, bounded, and gets none
        EXPECT_THROW(numero(other, 1, "NEP"), TableLockTimeout);
        save.rollback();
    }
    EXPECT_EQ(numero(other, 1, "NEP").toDouble(), 1);   // the rolled-back number is given again
    {
        Transaction save(db());
        EXPECT_EQ(numero(db(), 1, "NEP").toDouble(), 2);
        save.commit();
    }
    // The sessions share one sequence: the other session took 1, the first committed 2, so 3 comes
    // next with no gap or repeat.
    EXPECT_EQ(numero(other, 1, "NEP").toDouble(), 3);
    Database::close("outra_sessao");
}

KAVRO_DB_TEST_SUITE(RoutineBlocks);
