// Users' own SQL: what counts as one query, and the read-only unit that holds whatever the check misses,
// alone and inside a caller's transaction, on both databases.
#include "TestDatabase.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/ReadOnly.h"
#include "platform/db/Transaction.h"

#include <gtest/gtest.h>

namespace kavro::db {
namespace {

TEST(ReadOnly, OneQueryIsToldFromEverythingElse)
{
    // Words inside comments, literals and quoted names do not count, and one closing semicolon is
    // allowed. Starting with SELECT or WITH is not enough: a DELETE inside the WITH, an INTO or a
    // FOR UPDATE makes the answer false, as do an unclosed literal or comment and a text that
    // holds no statement.
    const struct {
        const char* sql;
        bool consulta;
    } casos[] = {
        {"SELECT * FROM KAVRO_FIS.EMPRESA", true},
        {"  select 1 from kavro.dual;  ", true},
        {"WITH X AS (SELECT 1 A FROM KAVRO.DUAL) SELECT A FROM X", true},
        {"(SELECT 1 FROM KAVRO.DUAL) UNION (SELECT 2 FROM KAVRO.DUAL)", true},
        {"/* DELETE */ SELECT 'DELETE FROM X; DROP TABLE Y' TEXTO, \"UPDATE\" FROM T -- ; INSERT", true},
        {"SELECT REPLACE(NOME, 'a', 'b') FROM T", true},
        {"DELETE FROM KAVRO_FIS.EMPRESA", false},
        {"UPDATE KAVRO_FIS.EMPRESA SET NOME = 'X'", false},
        {"SELECT 1 FROM KAVRO.DUAL; DELETE FROM KAVRO_FIS.EMPRESA", false},
        {"WITH D AS (DELETE FROM T RETURNING *) SELECT * FROM D", false},
        {"SELECT * INTO COPIA FROM T", false},
        {"SELECT * FROM T FOR UPDATE", false},
        {"BEGIN DELETE FROM T; END;", false},
        {"PRAGMA query_only = 0", false},
        {"SELECT 'sem fim FROM T", false},
        {"SELECT 1 /* comentário aberto", false},
        {"", false},
        {";", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(isSingleQuery(QString::fromUtf8(c.sql)), c.consulta) << c.sql;
}

class ReadOnlyDb : public test::DbTest {
protected:
    int empresas()
    {
        Query q(db());
        q.sql() << "SELECT COUNT(*) FROM KAVRO_FIS.EMPRESA";
        q.open();
        return q.field(0).asInteger();
    }
    void insere(int codigo)
    {
        Query q(db());
        q.sql() << "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (:C, 'TESTE')";
        q.paramByName("C").setAsInteger(codigo);
        q.execSql();
    }
};

TEST_P(ReadOnlyDb, NothingIsWrittenWhileTheUnitLivesAndWritingWorksAgainAfterIt)
{
    // Later counts are compared with this one, so rows already in the table do not matter.
    const int antes = empresas();
    {
        ReadOnlyUnit somenteLeitura(db());
        EXPECT_EQ(empresas(), antes) << "reading works";
        EXPECT_THROW(insere(9901), Error);
    }
    EXPECT_EQ(empresas(), antes);
    // The same connection has to write again once the unit is gone; a read-only setting left
    // behind would make this insert throw.
    insere(9902);
    EXPECT_EQ(empresas(), antes + 1);
}

TEST_P(ReadOnlyDb, InsideACallersTransactionItLeavesTheCallersWorkAsItWas)
{
    const int antes = empresas();
    {
        Transaction chamador(db());
        insere(9903);
        {
            ReadOnlyUnit somenteLeitura(db());
            EXPECT_EQ(empresas(), antes + 1) << "the caller's row is read";
            EXPECT_THROW(insere(9904), Error);
        }
        // PostgreSQL refuses further statements in a transaction after an error until a rollback,
        // so this insert also shows that the refused 9904 did not spoil the caller's transaction.
        insere(9905);
        chamador.commit();
    }
    // 9903 and 9905 are kept and 9904 is not, hence two more than at the start.
    EXPECT_EQ(empresas(), antes + 2);
}

KAVRO_DB_TEST_SUITE(ReadOnlyDb);

} // namespace
} // namespace kavro::db
