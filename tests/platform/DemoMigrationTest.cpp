// Demo data dated from the day it is installed and keyed from the schema's sequences.
#include "TestDatabase.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/Sequences.h"

using namespace kavro;
using namespace kavro::db;
using kavro::test::DbTest;

class DemoMigration : public DbTest {};

TEST_P(DemoMigration, DatesAndKeysOfTheDemoRows)
{
    Migration demo;
    demo.version = 9001;
    demo.name = "9001_teste.sql";
    demo.demo = true;
    demo.script = "INSERT INTO KAVRO.LOG_KAVRO (USUARIO, DATA, OBSERVACAO) VALUES ('DEMO', :AGORA_MENOS_2, :HOJE_MENOS_10);"
                  "INSERT INTO KAVRO.KAVRO_SESSION (SESSION_ID, NAME, N_VALUE) "
                  "VALUES ('DEMO', 'CHAVE', :PROXIMO__KAVRO_MAT__SQ_NOTA_ENTRADA);";
    auto migracoes = embeddedMigrations(false);
    migracoes.push_back(demo);
    migrate(db(), migracoes);
    Query q(db());
    q.sql() << "SELECT L.DATA, S.N_VALUE, L.OBSERVACAO FROM KAVRO.LOG_KAVRO L, KAVRO.KAVRO_SESSION S"
            << " WHERE L.USUARIO = 'DEMO' AND S.SESSION_ID = 'DEMO'";
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    const QDateTime agora = QDateTime::currentDateTime();
    EXPECT_LE(qAbs(q.fieldByName("DATA").asDateTime().secsTo(agora.addDays(-2))), 60);
    EXPECT_EQ(q.fieldByName("N_VALUE").asInteger(), 1);
    EXPECT_EQ(q.fieldByName("OBSERVACAO").asString().left(10), agora.date().addDays(-10).toString("yyyy-MM-dd"));
    // the sequence went on past the demo key
    EXPECT_EQ(nextSequenceValue(db(), "KAVRO_MAT.SQ_NOTA_ENTRADA"), 2);

    demo.version = 9002;
    demo.name = "9002_teste.sql";
    demo.script = "INSERT INTO KAVRO.LOG_KAVRO (USUARIO, FORM) VALUES ('DEMO', :QUALQUER);";
    migracoes.push_back(demo);
    EXPECT_THROW(migrate(db(), migracoes), Error);
}

KAVRO_DB_TEST_SUITE(DemoMigration);
