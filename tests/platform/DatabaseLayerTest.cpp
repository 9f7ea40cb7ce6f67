// The database layer on both backends: typed values both ways, units of work, sequences, schema.
#include "TestDatabase.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Settings.h"
#include "platform/db/Query.h"
#include "platform/db/ReadOnly.h"
#include "platform/db/Schema.h"
#include "platform/db/Sequences.h"
#include "platform/db/StoredProcedures.h"
#include "platform/db/Transaction.h"

#include <optional>

using namespace kavro;
using namespace kavro::db;
using kavro::test::DbTest;

// The tests run on a database prepared by DbTest, for the backend that GetParam() names. SQL given
// to Query or exec is written in the Oracle dialect and translated on the way, while execNative
// takes text already in the backend's own language, which is why scripts pass through
// parseSchemaScript and ddlFor first. The fixture adds one company, and the tests build on it with
// rows, nested units of work and second connections of their own.
class DatabaseLayer : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip inside DbTest::SetUp only returns from that method, so control still comes back
        // here. Without this check the insert would run in a test already marked as skipped.
        if (IsSkipped())
            return;
        // Other tests depend on this exact row: the navigation test expects the codes 7 and 9, and
        // the LIKE test expects a name that starts with a capital "Planta".
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (7, 'Planta Sete')");
    }

    // The condition brings its own WHERE and has no leading blank, so this relies on sql() keeping
    // the pieces it is given apart. An empty condition counts the whole table.
    int count(const QString& where = {}) const
    {
        Query q(db());
        q.sql() << "SELECT COUNT(*) N FROM KAVRO_FIS.EMPRESA" << where;
        q.open();
        return q.fieldByName("n").asInteger();
    }
};

TEST_P(DatabaseLayer, ValuesRoundTripWithTheirTypes)
{
    // One statement of the script may become several native ones, hence the inner loop over
    // ddlFor.
    for (const SchemaStatement& st :
         parseSchemaScript("CREATE TABLE KAVRO.TESTE_TIPOS (N NUMBER(15,4), T VARCHAR2(20), D DATE, H TIMESTAMP, B BLOB);"))
        for (const QString& ddl : ddlFor(st, GetParam()))
            db().execNative(ddl);
    Query ins(db());
    ins.sql() << "INSERT INTO KAVRO.TESTE_TIPOS (N, T, D, H, B) VALUES (:N, :T, :D, :H, :B)";
    ins.paramByName("N").setAsFloat(1234.5678);
    // Text that looks like a number must stay text: read back as 12 it would have lost its zeros.
    ins.paramByName("T").setAsString("0012");
    ins.paramByName("D").setAsDate(QDate(2026, 2, 28));
    ins.paramByName("H").setAsDateTime(QDateTime(QDate(2026, 2, 28), QTime(23, 59, 58)));
    // The length is given because the first byte is zero: taken as a C string, this value would be
    // empty.
    ins.paramByName("B").setAsBlob(QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(ins.execSql(), 1);

    Query q(db());
    q.sql() << "SELECT N, T, D, H, B, N / 4 QUARTO FROM KAVRO.TESTE_TIPOS";
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_DOUBLE_EQ(q.fieldByName("n").asFloat(), 1234.5678);
    EXPECT_EQ(q.fieldByName("N").dataType(), FieldType::Float);
    EXPECT_EQ(q.fieldByName("T").asString(), "0012");
    // Column D must come back as a date and not as a timestamp, so its reported type is checked
    // besides its value.
    EXPECT_EQ(q.fieldByName("D").dataType(), FieldType::Date);
    EXPECT_EQ(q.fieldByName("D").asDate(), QDate(2026, 2, 28));
    EXPECT_EQ(q.fieldByName("H").asDateTime(), QDateTime(QDate(2026, 2, 28), QTime(23, 59, 58)));
    EXPECT_EQ(q.fieldByName("B").asBytes(), QByteArray("\x00\x01\xff", 3));
    // 1234.5678 / 4 is 308.64195, with five decimals where the column has four, so the quotient
    // must not be rounded to the column's scale.
    EXPECT_DOUBLE_EQ(q.fieldByName("QUARTO").asFloat(), 308.64195);
}

TEST_P(DatabaseLayer, AWidenedTextColumnTakesLongerValuesAndKeepsItsRows)
{
    // Runs every statement of a script the way a migration script's text is written, parsed first
    // and then turned into the current backend's DDL.
    const auto aplica = [this](const char* script) {
        for (const SchemaStatement& st : parseSchemaScript(QString::fromLatin1(script)))
            for (const QString& ddl : ddlFor(st, GetParam()))
                db().execNative(ddl);
    };
    aplica("CREATE TABLE KAVRO.TESTE_LARGURA (ID NUMBER(10) NOT NULL PRIMARY KEY, ORIGEM VARCHAR2(1));");
    exec("INSERT INTO KAVRO.TESTE_LARGURA (ID, ORIGEM) VALUES (1, 'F')");
    // The parsed kind is checked on its own because SQLite does not enforce declared text lengths,
    // so a longer value going in there proves little about the MODIFY having been understood.
    const std::vector<SchemaStatement> modifica = parseSchemaScript("ALTER TABLE KAVRO.TESTE_LARGURA MODIFY ORIGEM VARCHAR2(3);");
    ASSERT_EQ(modifica.size(), 1u);
    EXPECT_EQ(modifica.front().kind, SchemaStatement::AlterTableModify);
    aplica("ALTER TABLE KAVRO.TESTE_LARGURA MODIFY ORIGEM VARCHAR2(3);");
    exec("INSERT INTO KAVRO.TESTE_LARGURA (ID, ORIGEM) VALUES (2, 'FEA')");
    // Each row comes as one string with its columns joined by "|". Row 1 was written before the
    // change and must still be there.
    EXPECT_EQ(linhas("SELECT ID, ORIGEM FROM KAVRO.TESTE_LARGURA ORDER BY ID"), (QStringList{"1|F", "2|FEA"}));
}

TEST_P(DatabaseLayer, EmptyTextBindsAsNullAndNamesIgnoreCase)
{
    Query q(db());
    // The count is 1 only if both bindings work: the empty text has to arrive as NULL, as in
    // Oracle, and the code has to find company 7. The parameter names differ in case between the
    // SQL and the calls on purpose.
    q.sql() << "SELECT COUNT(*) N FROM KAVRO_FIS.EMPRESA WHERE :nome IS NULL AND codigo_empresa = :Codigo";
    q.paramByName("NOME").setAsString("");
    q.paramByName("codigo").setValue(7);
    q.open();
    EXPECT_EQ(q.fieldByName("N").asInteger(), 1);
    // An unknown field or parameter name is an error, not a null value, so a misspelled name can't
    // pass for missing data.
    EXPECT_THROW(q.fieldByName("missing"), Error);
    EXPECT_THROW(q.paramByName("missing"), Error);
}

TEST_P(DatabaseLayer, UnicodeUpperAndCaseSensitiveLike)
{
    exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (8, 'açougue são joão')");
    Query q(db());
    q.sql() << "SELECT UPPER(RAZAO_SOCIAL) R FROM KAVRO_FIS.EMPRESA WHERE CODIGO_EMPRESA = 8";
    q.open();
    // SQLite's built-in UPPER changes only ASCII letters and would leave ç, ã and the like in
    // lower case, so the layer has to do better than that there.
    EXPECT_EQ(q.fieldByName("R").asString(), QString("AÇOUGUE SÃO JOÃO"));
    // SQLite's LIKE ignores the case of ASCII letters by default, which would make 'planta%' find
    // "Planta Sete" and this count 1.
    EXPECT_EQ(count("WHERE RAZAO_SOCIAL LIKE 'planta%'"), 0);
    EXPECT_EQ(count("WHERE RAZAO_SOCIAL LIKE 'Planta%'"), 1);
}

TEST_P(DatabaseLayer, NavigationFollowsDatasetRules)
{
    exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (9, 'Nove')");
    Query q(db());
    q.sql() << "SELECT CODIGO_EMPRESA FROM KAVRO_FIS.EMPRESA ORDER BY CODIGO_EMPRESA";
    q.open();
    // A freshly opened result stands on its first row, with bof() already true. The loop below
    // therefore reads before it calls next().
    EXPECT_TRUE(q.bof());
    EXPECT_FALSE(q.eof());
    QList<int> seen;
    for (; !q.eof(); q.next())
        seen << q.fieldByName("CODIGO_EMPRESA").asInteger();
    EXPECT_EQ(seen, (QList<int>{7, 9}));
    // The next() that reaches the end sets eof() but leaves recNo() on the last row: 2 here, not
    // 3.
    EXPECT_EQ(q.recNo(), 2);

    // The same Query is used again with new text and opened without being closed first.
    q.sql().clear();
    q.sql() << "SELECT CODIGO_EMPRESA FROM KAVRO_FIS.EMPRESA WHERE CODIGO_EMPRESA < 0";
    q.open();
    EXPECT_TRUE(q.isEmpty());
    EXPECT_TRUE(q.eof() && q.bof());
    // With no rows, a column that exists reads as null instead of throwing; only an unknown name
    // throws.
    EXPECT_TRUE(q.fieldByName("CODIGO_EMPRESA").isNull());
}

TEST_P(DatabaseLayer, SavepointRolledBackInsideCommittedTransaction)
{
    {
        Transaction outer(db());
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (10, 'Externa')");
        {
            Transaction inner(db());
            // A Transaction begun while another is open on the same connection becomes a savepoint
            // inside it, so its rollback undoes row 11 and leaves row 10 pending.
            EXPECT_FALSE(inner.isOutermost());
            exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (11, 'Interna')");
            inner.rollback();
        }
        // inTransaction undoes its own unit when the function throws and then lets the exception
        // through to the caller.
        EXPECT_THROW(inTransaction(db(), [&] {
                         exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (12, 'Falha')");
                         throw Error("falhou");
                     }),
                     Error);
        // Both nested units are over, one by rollback and one by exception, and the outer one must
        // still be open to be committed.
        EXPECT_EQ(db().transactionDepth(), 1);
        outer.commit();
    }
    EXPECT_EQ(db().transactionDepth(), 0);
    EXPECT_EQ(count("WHERE CODIGO_EMPRESA = 10"), 1);
    EXPECT_EQ(count("WHERE CODIGO_EMPRESA IN (11, 12)"), 0);
}

TEST_P(DatabaseLayer, AbandonedTransactionRollsBackAndTellsWaiters)
{
    // Declared outside the block because the callback writes to it while the transaction is being
    // destroyed.
    std::vector<bool> endings;
    {
        // Nothing commits this transaction, so leaving the block rolls it back and the waiting
        // callback is told false.
        Transaction t(db());
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (13, 'Perdida')");
        db().afterTransaction([&](bool committed) { endings.push_back(committed); });
    }
    EXPECT_EQ(count("WHERE CODIGO_EMPRESA = 13"), 0);
    EXPECT_EQ(endings, std::vector<bool>{false});
    // With no transaction open there is nothing to wait for: the callback runs at once and is told
    // true.
    db().afterTransaction([&](bool committed) { endings.push_back(committed); });
    EXPECT_EQ(endings, (std::vector<bool>{false, true}));
}

TEST_P(DatabaseLayer, OpenTransactionCommittedInPlaceLeavesItsOwnerGoing)
{
    EXPECT_FALSE(commitOpenTransaction(db())) << "none open";
    // refused while a nested unit is unfinished: nothing committed
    {
        Transaction owner(db());
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (19, 'Aninhada')");
        Transaction inner(db());
        // The call is refused at depth 2 and must leave both units as they were. They then end
        // without a commit, so finding row 19 afterwards would mean that the refused call had
        // committed something.
        EXPECT_THROW(commitOpenTransaction(db()), Error);
        EXPECT_EQ(db().transactionDepth(), 2);
    }
    EXPECT_EQ(count("WHERE CODIGO_EMPRESA = 19"), 0);

    std::vector<bool> endings;
    {
        Transaction owner(db());
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (20, 'Antes')");
        db().afterTransaction([&](bool committed) { endings.push_back(committed); });
        // Commits the work done so far and tells the waiting callbacks, yet the depth stays 1: the
        // owner goes on with a transaction that holds only what follows.
        EXPECT_TRUE(commitOpenTransaction(db()));
        EXPECT_EQ(endings, std::vector<bool>{true});
        EXPECT_EQ(db().transactionDepth(), 1);
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (21, 'Depois')");
        db().afterTransaction([&](bool committed) { endings.push_back(committed); });
        owner.rollback();   // covers only what came after
    }
    EXPECT_EQ(count("WHERE CODIGO_EMPRESA = 20"), 1);
    EXPECT_EQ(count("WHERE CODIGO_EMPRESA = 21"), 0);
    // Each callback is told once, about the part it was registered in: row 20's part was
    // committed, row 21's was rolled back.
    EXPECT_EQ(endings, (std::vector<bool>{true, false}));
}

TEST_P(DatabaseLayer, SequencesOfTwoConnectionsGiveDistinctIncreasingValues)
{
    // PostgreSQL has real sequences. On SQLite a sequence is a row of kavro__sequences, keyed by
    // the lower-case name with its schema.
    if (isPostgres())
        db().execNative("CREATE SEQUENCE kavro.sq_teste");
    else
        db().execNative("INSERT INTO kavro__sequences (name, value, increment) VALUES ('kavro.sq_teste', 0, 1)");
    Database other = database().openAnother("test_other_connection");
    std::vector<double> values;
    for (int i = 0; i < 3; ++i) {
        // Blanks around the name and its case don't matter: both spellings must draw from the same
        // sequence, or the two connections would repeat each other's numbers.
        values.push_back(nextSequenceValue(db(), " KAVRO.SQ_TESTE "));
        values.push_back(nextSequenceValue(other, "kavro.sq_teste"));
    }
    Database::close("test_other_connection");
    // Strictly increasing across the alternating connections also proves that no number came
    // twice.
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_GT(values[i], values[i - 1]);
    try {
        nextSequenceValue(db(), "  KAVRO.SQ_NAO_EXISTE ");
        FAIL() << "expected SequenceNotFound";
    } catch (const SequenceNotFound& e) {
        // The message shows the name without its blanks but in the case the caller used.
        EXPECT_EQ(e.message(), "Sequence KAVRO.SQ_NAO_EXISTE não existe!");
    }
}

TEST_P(DatabaseLayer, ANumberTakenInsideATransactionIsNeverGivenTwice)
{
    if (isPostgres())
        db().execNative("CREATE SEQUENCE kavro.sq_espera");
    else
        db().execNative("INSERT INTO kavro__sequences (name, value, increment) VALUES ('kavro.sq_espera', 0, 1)");
    test::ScopedSettingsFile settings;
    // The wait for a busy database is kept short because on SQLite each round below runs into it
    // twice.
    setSetting("database/sqlite_busy_timeout", 50);
    Database other = database().openAnother("test_sequence_other");

    const struct {
        const char* what;
        bool otherInTransaction;
    } cases[] = {{"the other connection outside a transaction", false},
                 {"the other connection inside its own transaction", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> taken;
        {
            Transaction mine(db());
            taken.push_back(nextSequenceValue(db(), "KAVRO.SQ_ESPERA"));
            // Optional, so that the second transaction exists only in the second case and begins
            // after the first connection has taken its number. Beginning it must succeed even on
            // SQLite; the refusal is expected only when it writes.
            std::optional<Transaction> theirs;
            if (c.otherInTransaction)
                theirs.emplace(other);
            if (isPostgres()) {
                // sequences are not transactional there: the next number at once
                taken.push_back(nextSequenceValue(other, "KAVRO.SQ_ESPERA"));
            } else {
                // one writer at a time: the other waits its bounded time, then is told why
                try {
                    nextSequenceValue(other, "KAVRO.SQ_ESPERA");
                    ADD_FAILURE() << "the second connection got a number while the first held the database";
                } catch (const DatabaseError& e) {
                    EXPECT_TRUE(e.message().contains(QStringLiteral("ocupado por outra sessão"))) << e.message().toStdString();
                    // The driver's own wording must not reach the user; the Portuguese sentence
                    // replaces it.
                    EXPECT_FALSE(e.message().contains(QStringLiteral("database is locked")));
                }
                // any other write of that connection is told the same
                Query write(other);
                write.sql() << "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (30, 'Outra')";
                try {
                    write.execSql();
                    ADD_FAILURE() << "the second connection wrote while the first held the database";
                } catch (const DatabaseError& e) {
                    EXPECT_TRUE(e.message().contains(QStringLiteral("ocupado por outra sessão"))) << e.message().toStdString();
                }
            }
            // Rolling back does not return a PostgreSQL sequence number, so the numbers taken
            // below must still be greater than the one drawn inside this transaction.
            if (theirs)
                theirs->rollback();
            mine.commit();
        }
        taken.push_back(nextSequenceValue(other, "KAVRO.SQ_ESPERA"));
        taken.push_back(nextSequenceValue(db(), "KAVRO.SQ_ESPERA"));
        // The list holds four numbers on PostgreSQL and three on SQLite, where the second
        // connection's first attempt gave none.
        for (size_t i = 1; i < taken.size(); ++i)
            EXPECT_GT(taken[i], taken[i - 1]);
    }
    // The handle is let go before its connection is closed by name.
    other = Database();
    Database::close("test_sequence_other");
}

TEST_P(DatabaseLayer, AHandleOfAClosedConnectionFailsEvenWhenTheNameIsReopened)
{
    const QString name = "test_reopened";
    Database before = database().openAnother(name);
    before.session().company = 1;
    // Closing and reopening under one name is the point of the test: a handle that found its
    // connection by name alone would now reach the new one.
    Database::close(name);
    Database after = database().openAnother(name);
    after.session().company = 2;
    EXPECT_FALSE(before.isOpen());
    EXPECT_TRUE(after.isOpen());

    // The new connection holds an open transaction with a pending row, so a stale handle that got
    // through could disturb work that belongs to someone else.
    Transaction callers(after);
    Query write(after);
    write.sql() << "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (20, 'Nova')";
    write.execSql();
    const struct {
        const char* what;
        std::function<void()> use;
    } cases[] = {
        {"a statement", [&] {
             Query q(before);
             q.sql() << "SELECT KAVRO.PKG_KAVRO.GET_EMPRESA E FROM DUAL";
             q.open();
         }},
        {"a unit of work", [&] { Transaction t(before); }},
        {"a native statement", [&] { before.execNative("SELECT 1"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.use();
            ADD_FAILURE() << "the closed handle reached the new connection";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("foi fechada"))) << e.message().toStdString();
        }
        // A unit of work begun through the old handle would show here as depth 2, and one that
        // ended the caller's transaction as 0.
        EXPECT_EQ(after.transactionDepth(), 1);
    }
    // The rollback must still remove row 20. If one of the attempts had committed the transaction,
    // the row would be found by the count below.
    callers.rollback();
    Query check(after);
    check.sql() << "SELECT COUNT(*) N FROM KAVRO_FIS.EMPRESA WHERE CODIGO_EMPRESA = 20";
    check.open();
    EXPECT_EQ(check.fieldByName("N").asInteger(), 0);
    after = Database();
    Database::close(name);
}

TEST_P(DatabaseLayer, MigratingTwiceChangesNothingAndNewerSchemaIsRefused)
{
    const auto ms = embeddedMigrations(false);
    // The test database already has the embedded migrations applied, so running them again finds
    // nothing to do.
    EXPECT_EQ(migrate(db(), ms), MigrationResult::UpToDate);
    Migration future;
    future.version = appliedSchemaVersion(db()) + 1;
    future.name = "9999_future.sql";
    future.script = "CREATE TABLE KAVRO.FUTURA (ID NUMBER(5));";
    // The list may hold only the new migration; those applied earlier need not be repeated.
    EXPECT_EQ(migrate(db(), {future}), MigrationResult::Applied);
    // The database is now one version ahead of everything in ms, and a program that knows less
    // than the database must refuse it rather than go on.
    EXPECT_THROW(migrate(db(), ms), Error);
}

TEST_P(DatabaseLayer, DatabaseErrorsKeepTheServerText)
{
    Query q(db());
    q.sql() << "SELECT NOPE FROM KAVRO_FIS.EMPRESA";
    try {
        q.open();
        FAIL() << "expected DatabaseError";
    } catch (const DatabaseError& e) {
        EXPECT_FALSE(e.raw().isEmpty());
        // The statement is reported as the caller wrote it, so it can be found in the source,
        // while raw() carries the server's text.
        EXPECT_EQ(e.statement(), "SELECT NOPE FROM KAVRO_FIS.EMPRESA");
    }
}

TEST_P(DatabaseLayer, TranslatedStatementsGiveTheSameAnswerOnBothBackends)
{
    // IMPRIME_NOTA_ENTRADA is left out and so stays null, which the NVL case needs.
    exec("INSERT INTO KAVRO.CONFIG_KAVRO (ID_CONFIG, CODIGO_PAIS_EMPRESA) VALUES (1, 1058)");
    // The NVL case matters because '' is NULL in Oracle, while PostgreSQL would reject it as a
    // number. The alias case checks that KAVRO before a dot is not always taken for the schema.
    const struct {
        const char* what;
        const char* sql;
        QVariant first;       // first column of the only row; ignored when refused
        bool refused;
    } cases[] = {
        {"a second statement after ';'", "SELECT 1 AS V FROM DUAL; DELETE FROM KAVRO.DUAL", {}, true},
        {"a second statement after a comment", "SELECT 1 AS V FROM DUAL; /* x */ DELETE FROM KAVRO.DUAL", {}, true},
        {"a ';' and a comment that end the statement", "SELECT 7 AS V FROM DUAL; -- fim", 7, false},
        {"NVL of a number column with ''", "SELECT NVL(IMPRIME_NOTA_ENTRADA, '') V, NVL(CODIGO_PAIS_EMPRESA, '') P "
                                           "FROM KAVRO.CONFIG_KAVRO", QVariant(), false},
        {"an alias spelled like a schema",
         "SELECT KAVRO.CODIGO_PAIS_EMPRESA FROM KAVRO.CONFIG_KAVRO KAVRO WHERE KAVRO.ID_CONFIG = 1", 1058, false},
        {"blanks around the dot", "SELECT CODIGO_PAIS_EMPRESA FROM KAVRO . CONFIG_KAVRO", 1058, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Query q(db());
        q.sql() << QString::fromUtf8(c.sql);
        if (c.refused) {
            // The exception is the translator's, not a DatabaseError, so the text is turned down
            // before the database runs any part of it.
            EXPECT_THROW(q.open(), SqlTranslationError);
        } else {
            ASSERT_NO_THROW(q.open());
            ASSERT_EQ(q.recordCount(), 1);
            EXPECT_EQ(q.field(0).isNull(), c.first.isNull());
            if (!c.first.isNull()) {
                // Compared as doubles because the two backends need not return the same numeric
                // type.
                EXPECT_DOUBLE_EQ(q.field(0).asFloat(), c.first.toDouble());
            }
        }
    }
    Query dual(db());
    dual.sql() << "SELECT COUNT(*) N FROM KAVRO.DUAL";
    dual.open();
    // DUAL still has its single row, so the DELETE behind the semicolon never ran.
    EXPECT_EQ(dual.fieldByName("N").asInteger(), 1);
}

TEST_P(DatabaseLayer, ProcedureArgumentsAreParametersTextsOrNumbers)
{
    QVariantList received;
    // The registered function only stores what it is given, so each row below can compare the
    // arguments exactly as they arrive.
    registerProcedure("KAVRO.PKG_TESTE.GUARDA", [&](const Database&, ProcedureArgs& args) {
        received = QVariantList(args.values.begin(), args.values.end());
    });
    // The null value that the argument NULL arrives as.
    const QVariant refused;
    // Numbers arrive as doubles, signs and exponents included: -1.5e2 is -150. Texts keep their
    // blanks, and a doubled quote becomes one. Anything that would have to be computed is refused,
    // even (4), as is a trailing comma.
    const struct {
        const char* arguments;
        QVariantList values;   // empty: the call is refused
    } cases[] = {
        {":E", {5.0}},
        {"7, '8', ' 9.0 ', +3, -1.5e2, NULL", {7.0, "8", " 9.0 ", 3.0, -150.0, refused}},
        {"'it''s'", {"it's"}},
        {"1+1", {}},
        {"SYSDATE", {}},
        {"KAVRO.PKG_KAVRO.GET_EMPRESA", {}},
        {"(4)", {}},
        {"'4' || '2'", {}},
        {"5,", {}},
        {":E, :E + 1", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        received.clear();
        Query q(db());
        q.sql() << QStringLiteral("BEGIN KAVRO.PKG_TESTE.GUARDA(%1); END;").arg(QString::fromUtf8(c.arguments));
        // Only some rows use :E, and paramByName would throw for the others.
        if (q.findParam("E"))
            q.paramByName("E").setAsFloat(5);
        if (c.values.isEmpty()) {
            EXPECT_THROW(q.execSql(), SqlTranslationError);
            // Empty after the clear above, so the refused call never reached the procedure, not
            // even with the arguments that could be read.
            EXPECT_TRUE(received.isEmpty());
        } else {
            q.execSql();
            EXPECT_EQ(received, c.values);
        }
    }
}

TEST_P(DatabaseLayer, MigrationsSharingANumberAreRefusedBeforeAnyIsApplied)
{
    // Both migrations take this one number, the first free one, so only the clash between them can
    // be the reason for a refusal.
    const int next = appliedSchemaVersion(db()) + 1;
    auto migration = [&](const char* name, const char* script) {
        Migration m;
        m.version = next;
        m.name = QString::number(next) + QString::fromUtf8(name);
        m.script = QString::fromUtf8(script);
        return m;
    };
    const std::vector<Migration> twins{migration("_a.sql", "CREATE TABLE KAVRO.GEMEA_A (ID NUMBER(5));"),
                                       migration("_b.sql", "CREATE TABLE KAVRO.GEMEA_B (ID NUMBER(5));")};
    // Tried twice so that traces of a first refusal, such as a table already created, would change
    // the second answer.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            migrate(db(), twins);
            FAIL() << "expected the duplicate number to be refused";
        } catch (const Error& e) {
            // Both names must appear, as the number alone would not say which two scripts clash.
            EXPECT_TRUE(e.message().contains(twins[0].name) && e.message().contains(twins[1].name))
                << e.message().toStdString();
        }
        EXPECT_EQ(appliedSchemaVersion(db()), next - 1);
    }
    // Alone, the second migration goes through, and its CREATE TABLE would fail if a refused
    // attempt had left GEMEA_B behind.
    EXPECT_EQ(migrate(db(), {twins[1]}), MigrationResult::Applied);
    exec("INSERT INTO KAVRO.GEMEA_B (ID) VALUES (1)");
}

KAVRO_DB_TEST_SUITE(DatabaseLayer);

// What a dataset's open() accepts, and the arithmetic the system's SQL expects: a statement that
// answers no rows is refused before it runs; division is exact, as in Oracle.
class QueryOpen : public DbTest {
protected:
    // Counts only company 71, the row that the writes below try to change or delete.
    int empresas() const
    {
        Query q(db());
        q.sql() << "SELECT COUNT(*) N FROM KAVRO_FIS.EMPRESA WHERE CODIGO_EMPRESA = 71";
        q.open();
        return q.fieldByName("N").asInteger();
    }
};

TEST_P(QueryOpen, AStatementThatAnswersNoRowsIsRefusedBeforeItRuns)
{
    exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (71, 'Antes')");
    // The first word is not enough to spot these: two hide behind a comment, and one starts with
    // WITH and only then inserts.
    const char* const escritas[] = {
        "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (72, 'Nova')",
        "/*PRG #1*/ UPDATE KAVRO_FIS.EMPRESA SET RAZAO_SOCIAL = 'Mudou' WHERE CODIGO_EMPRESA = 71",
        "-- comentário\nDELETE FROM KAVRO_FIS.EMPRESA WHERE CODIGO_EMPRESA = 71",
        "WITH X AS (SELECT 73 C FROM DUAL) INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) SELECT C, 'W' FROM X",
    };
    for (const char* sql : escritas) {
        SCOPED_TRACE(sql);
        Query q(db());
        q.sql() << QString::fromUtf8(sql);
        try {
            q.open();
            FAIL() << "opened";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("A instrução não devolve registros."));
        }
        // A refused open leaves the query closed, so no caller can go on to read from it.
        EXPECT_FALSE(q.active());
    }
    Query todas(db());
    todas.sql() << "SELECT RAZAO_SOCIAL FROM KAVRO_FIS.EMPRESA WHERE CODIGO_EMPRESA BETWEEN 71 AND 73";
    todas.open();
    // One row named "Antes" rules out all four writes at once: 72 or 73 would add a row, the
    // update would change the name and the delete would leave none.
    ASSERT_EQ(todas.recordCount(), 1) << "nothing ran";
    EXPECT_EQ(todas.fieldByName("RAZAO_SOCIAL").asString(), QStringLiteral("Antes"));
    EXPECT_EQ(empresas(), 1);
}

TEST(QueryOpenRule, WhatAnswersRows)
{
    // Words inside comments, strings and quoted names don't count, and FOR UPDATE only locks rows.
    // A DELETE inside WITH is refused even though a SELECT follows, because it would write. Empty
    // text answers nothing.
    struct Caso {
        const char* sql;
        bool responde;
    } const casos[] = {
        {"SELECT 1 FROM DUAL", true},
        {"  ( SELECT A FROM T ) UNION (SELECT B FROM U)", true},
        {"/* INSERT */ select * from t where x = 'DELETE'", true},
        {"WITH X AS (SELECT 1 A FROM DUAL) SELECT * FROM X", true},
        {"WITH X AS (SELECT A FROM T FOR UPDATE) SELECT * FROM X", true},
        {"SELECT * FROM T WHERE \"UPDATE\" = 1", true},
        {"VALUES (1)", true},
        {"INSERT INTO T VALUES (1)", false},
        {"update t set a = 1", false},
        {"DELETE T", false},
        {"WITH X AS (DELETE FROM T RETURNING *) SELECT * FROM X", false},
        {"WITH X AS (SELECT 1 FROM DUAL) UPDATE T SET A = 1", false},
        {"CREATE TABLE T (A INT)", false},
        {"LOCK TABLE T IN EXCLUSIVE MODE", false},
        {"", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(answersRows(QString::fromUtf8(c.sql)), c.responde) << c.sql;
}

TEST_P(QueryOpen, DivisionIsExactAsInTheSystemsDialect)
{
    exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (71, 'Antes')");
    Query q(db());
    // Both backends truncate when they divide integers: A would be 3, B 6, and C 2 instead of 1 +
    // 2.25 / 2 = 2.125. B and C also show that a chain still runs from left to right.
    q.sql() << "SELECT 7 / 2 A, 7 / 2 * 2 B, 1 + 9 / 4 / 2 C, (2 + 4) / 4 D, -7 / 2 E, CODIGO_EMPRESA / :DOIS F, 6 / 3 H"
            << "  FROM KAVRO_FIS.EMPRESA WHERE CODIGO_EMPRESA = 71";
    // The divisor is bound as an integer, so the rule has to hold for parameters as well: 71 / 2
    // is 35.5, not 35.
    q.paramByName("DOIS").setAsInteger(2);
    q.open();
    struct Caso {
        const char* campo;
        double valor;
    } const casos[] = {{"A", 3.5}, {"B", 7}, {"C", 2.125}, {"D", 1.5}, {"E", -3.5}, {"F", 35.5}, {"H", 2}};
    for (const Caso& c : casos)
        EXPECT_DOUBLE_EQ(q.fieldByName(c.campo).asFloat(), c.valor) << c.campo;
}

KAVRO_DB_TEST_SUITE(QueryOpen);
