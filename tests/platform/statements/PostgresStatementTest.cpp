// Statements run through libpq on PostgreSQL: the values, the Nulls, the errors and the columns'
// types read as Qt's driver reads them; the values that still travel through the driver; the
// statements freed on the server.
#include "TestDatabase.h"

#include "platform/core/Exceptions.h"
#include "platform/db/PostgresRows.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/Transaction.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QDebug>
#include <QSqlError>
#include <QSqlField>
#include <cmath>

namespace kavro::db {
namespace {

using test::DbTest;

// Tests here compare two roads to the same server, libpq's statement and Qt's driver, with the
// driver's answer as the yardstick. On a database other than PostgreSQL they are skipped.
class PostgresStatementDb : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip inside the base SetUp only returns from that function, so it has to be asked for
        // here before the connection is used.
        if (IsSkipped())
            return;
        if (!isPostgres())
            GTEST_SKIP() << "libpq's statements are PostgreSQL's";
    }
    void TearDown() override
    {
        // The switch takes no connection and would outlast the test. GoogleTest calls TearDown
        // after a failed assertion too, so the next test starts with libpq's statements on.
        setPostgresStatementsEnabled(true);
        DbTest::TearDown();
    }

    // Counts this session's prepared statements, as pg_prepared_statements shows no other
    // session's. The backslash makes the underscore a plain character in LIKE, and a query that
    // gives no row answers -1, which cannot pass for "none left".
    int preparedOnServer() const
    {
        QSqlQuery q(db().qt());
        q.exec("SELECT COUNT(*) FROM pg_prepared_statements WHERE name LIKE 'kavro\\_%'");
        return q.next() ? q.value(0).toInt() : -1;
    }
};

// What Qt's driver reads of a statement: per column its name and type, per row its values.
struct PgDriverRead {
    // Names, types and the values of each row share the column's index. The libpq reader returns
    // this struct too, filling it by position, so the order of the fields matters.
    QStringList names;
    std::vector<int> types;
    std::vector<std::vector<QVariant>> rows;
};

PgDriverRead pgReadByDriver(const Database& db, const QString& sql, const std::vector<QVariant>& values)
{
    QSqlQuery q(db.qt());
    // Both settings must come before exec(): they decide how the result is fetched and that
    // numeric columns are read as doubles.
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    // EXPECT and not ASSERT, since a fatal assertion can only return from a function without a
    // result.
    EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
    for (size_t i = 0; i < values.size(); ++i)
        q.bindValue(int(i), values[i]);
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    PgDriverRead r;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) {
        r.names << rec.fieldName(i);
        // Types come from the record and not from the values, so they are known for a column of
        // Nulls and for a result without rows.
        r.types.push_back(rec.field(i).metaType().id());
    }
    while (q.next()) {
        std::vector<QVariant> row;
        for (int i = 0; i < rec.count(); ++i)
            row.push_back(q.value(i));
        r.rows.push_back(std::move(row));
    }
    return r;
}

PgDriverRead pgReadByLibpq(const Database& db, const QString& sql, const std::vector<QVariant>& values)
{
    // An empty optional means success, after prepare() as after run().
    std::optional<QSqlError> error;
    auto st = PostgresStatement::prepare(db.qt(), sql, error);
    EXPECT_FALSE(error) << (error ? error->text().toStdString() : "");
    // The empty result does not hide the failure: the caller's comparison of names and types fails
    // as well.
    if (!st)
        return {};
    // A statement that had to go through the driver would compare the driver with itself, so each
    // case must be one libpq can run.
    EXPECT_TRUE(st->canRun(db.qt(), values));
    error = st->run(values);
    EXPECT_FALSE(error) << (error ? error->text().toStdString() : "");
    return {st->columnNames(), st->columnMetaTypes(), st->takeRows(0)};
}

// The text is complete once the temporary QDebug is destroyed at the end of its statement. The
// time spec is appended as a number because the dataset test compares these strings, and a local
// time must not pass for a UTC one.
std::string pgShown(const QVariant& v)
{
    QString text;
    QDebug(&text) << v;
    if (v.typeId() == QMetaType::QDateTime)
        text += QStringLiteral(" spec %1").arg(int(v.toDateTime().timeSpec()));
    return text.toStdString();
}

bool pgSameValue(const QVariant& a, const QVariant& b)
{
    if (a.typeId() != b.typeId() || a.isNull() != b.isNull())
        return false;
    // NaN is unequal to itself, so == would fail two columns that agree. When only b is NaN, the
    // last line answers false.
    if (a.typeId() == QMetaType::Double && std::isnan(a.toDouble()))
        return std::isnan(b.toDouble());
    // QDateTime's == compares moments, so the same moment held in UTC and in local time would pass
    // without the check of the spec.
    if (a.typeId() == QMetaType::QDateTime)
        return a.toDateTime() == b.toDateTime() && a.toDateTime().timeSpec() == b.toDateTime().timeSpec()
               && a.toDateTime().isValid() == b.toDateTime().isValid();
    return a == b;
}

void pgExpectAlike(const Database& db, const QString& sql, const std::vector<QVariant>& values = {})
{
    const PgDriverRead driver = pgReadByDriver(db, sql, values);
    const PgDriverRead libpq = pgReadByLibpq(db, sql, values);
    EXPECT_EQ(libpq.names, driver.names) << sql.toStdString();
    EXPECT_EQ(libpq.types, driver.types) << sql.toStdString();
    // Fatal, because the loop below indexes libpq's rows by the driver's count. It leaves only
    // this helper, and the calling test goes on with its next statement.
    ASSERT_EQ(libpq.rows.size(), driver.rows.size()) << sql.toStdString();
    for (size_t r = 0; r < driver.rows.size(); ++r)
        for (size_t c = 0; c < driver.rows[r].size(); ++c)
            EXPECT_TRUE(pgSameValue(libpq.rows[r][c], driver.rows[r][c]))
                << driver.names[qsizetype(c)].toStdString() << ": libpq " << pgShown(libpq.rows[r][c]) << ", driver "
                << pgShown(driver.rows[r][c]);
}

} // namespace

// Each type the server answers reads as the driver reads it: values, odd values and typed Nulls.
TEST_P(PostgresStatementDb, ColumnsReadAsTheDriverReadsThem)
{
    // Numbers at their edges: a numeric with more digits than a double holds, the largest int8,
    // the smallest double above zero, and NaN, the infinities and negative zero.
    pgExpectAlike(db(), "SELECT 1.5::numeric a, 12.50::numeric(10,2) b, 'NaN'::numeric c, "
                      "'123456789012345678901234567890'::numeric d, '1.5e300'::numeric e, 0.1::float8 f, "
                      "'Infinity'::float8 g, '-Infinity'::float8 h, 5e-324::float8 i, -0.0::float8 j, 1.25::float4 k, "
                      "3::int8 l, -3::int8 m, 9223372036854775807::int8 n, 4::int4 o, -7::int2 p, true q, false r");
    // Values a plain date parser trips on: a year BC, a year of five digits, infinity, a leap day,
    // zone offsets, and fractions finer than the milliseconds QTime keeps (.123456, .9999).
    pgExpectAlike(db(), "SELECT date '2026-01-15' a, '0044-03-15 BC'::date b, '12345-01-01'::date c, "
                      "'infinity'::date d, timestamp '2026-01-15 10:30:00' e, timestamp(0) '2026-12-31 23:59:59' f, "
                      "timestamp '2026-01-15 10:30:00.123456' g, timestamp '2026-01-15 10:30:00.9999' h, "
                      "'infinity'::timestamp i, timestamptz '2026-01-15 10:30:00+00' j, timestamptz '2026-07-01 03:00:00-03' k, "
                      "time '10:30:00.5' l, time '23:59:59' m, time with time zone '10:00+02' n, "
                      "timestamp '2028-02-29 10:00:00' o");
    // An empty bytea and an empty text must stay apart from Null. The question mark in the last
    // literal is text and takes no parameter.
    pgExpectAlike(db(), "SELECT '\\x00ff5c41'::bytea a, ''::bytea b, 'x'::text c, ''::text d, 'ação ü'::varchar e, "
                      "'a'::name f, 'b'::char g, interval '1 day 02:00' h, '00000000-0000-0000-0000-000000000001'::uuid i, "
                      "'{1,2}'::int[] j, '{\"a\":1}'::json k, 7::oid l, x'0f'::bit(4) m, 'quoted \"?\"' n");
    // With no value to go by, the type has to come from the column. The last one is a bare NULL
    // without a cast.
    pgExpectAlike(db(), "SELECT NULL::numeric a, NULL::int8 b, NULL::int4 c, NULL::bool d, NULL::date e, NULL::timestamp f, "
                      "NULL::time g, NULL::bytea h, NULL::text i, NULL e2");
    pgExpectAlike(db(), "SELECT g, g * 1.5 h, 'linha ' || g t FROM generate_series(1, 50) g WHERE g > 0");
    // Without a row there is nothing but names and types to compare, and they must still agree.
    pgExpectAlike(db(), "SELECT 1 a WHERE false");
}

// Parameters travel as the driver would write them; what it writes otherwise goes through it.
TEST_P(PostgresStatementDb, ParametersArriveAsTheDriverSendsThem)
{
    // Twelve placeholders for twelve values: the question marks in the quoted text and in the two
    // comments take none.
    const QString sql = "SELECT ?::text a, ?::bigint b, ?::numeric c, ?::numeric d, ?::bytea e, ?::date f, ?::text g, "
                        "?::numeric h, ?::numeric i, ?::text j, ?::bytea l, ?::date m, '?' k /* ? */ -- ?\n";
    // The integer is one past 2^53 in size, which a double cannot hold, so a detour through double
    // would show. The byte array is given its length, as its first byte is zero and would end a C
    // string. An empty QVariant, a null QString, a null QByteArray and an invalid QDate are four
    // ways to arrive without a value.
    const std::vector<QVariant> values = {QVariant(QStringLiteral("ação '?' \\ fim")),
                                          QVariant(qlonglong(-9007199254740993LL)),
                                          QVariant(0.1),
                                          QVariant(1.0 / 3.0),
                                          QVariant(QByteArray("\0\xff\\'x", 5)),
                                          QVariant(QDate(2026, 2, 28)),
                                          QVariant(),
                                          QVariant(int(42)),
                                          QVariant(-1234.5),
                                          QVariant(QString()),
                                          QVariant(QByteArray()),
                                          QVariant(QDate())};
    pgExpectAlike(db(), sql, values);

    std::optional<QSqlError> error;
    // canRun() is asked with the values of each run, so one prepared statement may take libpq's
    // road once and the driver's the next time.
    auto st = PostgresStatement::prepare(db().qt(), "SELECT ?::timestamp a, ?::numeric b, ?::text c", error);
    ASSERT_TRUE(st);
    const QVariant day(QDate(2026, 1, 2)), number(2.5), text(QStringLiteral("t"));
    EXPECT_TRUE(st->canRun(db().qt(), {day, number, text}));
    // Each refusal changes one thing from the accepted set: a date with a time, a bool, a number
    // as large as 1e300, bytes for a text parameter, and a value too few. Bytes for a bytea
    // parameter went through above, so the parameter's type counts as well as the value's.
    EXPECT_FALSE(st->canRun(db().qt(), {QVariant(QDateTime(QDate(2026, 1, 2), QTime(3, 4))), number, text}));
    EXPECT_FALSE(st->canRun(db().qt(), {day, QVariant(true), text}));
    EXPECT_FALSE(st->canRun(db().qt(), {day, QVariant(1e300), text}));
    EXPECT_FALSE(st->canRun(db().qt(), {day, number, QVariant(QByteArray("b"))}));
    EXPECT_FALSE(st->canRun(db().qt(), {day, number}));
}

// A dataset reads the same fields, types and values either way, and a date and time parameter
// (which the driver writes) still finds its row.
TEST_P(PostgresStatementDb, ADatasetReadsAlikeEitherWay)
{
    for (const auto& st : parseSchemaScript("CREATE TABLE KAVRO.TESTE_PG (ID NUMBER(10) PRIMARY KEY, VALOR NUMBER(15,2), "
                                            "QTD INTEGER, NOME VARCHAR2(20), DIA DATE, MOMENTO TIMESTAMP, DADOS BLOB, OBS CLOB);"))
        for (const auto& ddl : ddlFor(st, GetParam()))
            db().execNative(ddl);
    Query ins(db());
    ins.sql() << "INSERT INTO KAVRO.TESTE_PG (ID, VALOR, QTD, NOME, DIA, MOMENTO, DADOS, OBS) "
                 "VALUES (:ID, :VALOR, :QTD, :NOME, :DIA, :MOMENTO, :DADOS, :OBS)";
    // Row 2 has a quantity of zero and row 3 an empty name, so zero, empty and ordinary values all
    // pass through both roads. Row 2, for example, holds 20.5, 0 and the blob's three bytes twice.
    for (int id = 1; id <= 3; ++id) {
        ins.paramByName("ID").setAsInteger(id);
        ins.paramByName("VALOR").setAsFloat(id * 10.25);
        ins.paramByName("QTD").setAsInteger(id == 2 ? 0 : -id);
        ins.paramByName("NOME").setAsString(id == 3 ? QString() : QStringLiteral("nome %1 ç").arg(id));
        ins.paramByName("DIA").setAsDate(QDate(2026, 1, id));
        ins.paramByName("MOMENTO").setAsDateTime(QDateTime(QDate(2026, 1, id), QTime(id, 30, 15)));
        ins.paramByName("DADOS").setAsBlob(QByteArray("\0b\\", 3).repeated(id));
        ins.paramByName("OBS").setAsString(QStringLiteral("obs %1").arg(id));
        EXPECT_EQ(ins.execSql(), 1);
    }
    // The kept statements are released after the switch is set, so that the query is prepared anew
    // by the chosen road and not served by one from the other.
    auto read = [&](bool libpq) {
        setPostgresStatementsEnabled(libpq);
        db().releaseStatements();
        Query q(db());
        q.sql() << "SELECT T.*, VALOR * 2 DOBRO, NOME || '!' GRITO, COALESCE(QTD, 0) + 1 Q1 FROM KAVRO.TESTE_PG T "
                   "WHERE MOMENTO >= :DESDE AND ID <> :FORA ORDER BY ID";
        // Exactly the moment of row 2 (January 2nd, 02:30:15). With >= rows 2 and 3 are found, and
        // a parameter that arrived even a second later would lose row 2.
        q.paramByName("DESDE").setAsDateTime(QDateTime(QDate(2026, 1, 2), QTime(2, 30, 15)));
        q.paramByName("FORA").setAsInteger(0);
        q.open();
        QStringList out;
        while (!q.eof()) {
            QStringList row;
            for (int i = 0; i < q.fieldCount(); ++i) {
                const Field& f = q.field(i);
                // One field as name:type:null:value, so a difference in any of the four shows in
                // the comparison of the lists.
                row << QStringLiteral("%1:%2:%3:%4").arg(f.fieldName()).arg(int(f.dataType())).arg(f.isNull())
                           .arg(pgShown(f.value()).c_str());
            }
            out << row.join(u'|');
            q.next();
        }
        return out;
    };
    const QStringList driver = read(false);
    const QStringList libpq = read(true);
    // Checked before the comparison, as two empty lists would also be equal.
    ASSERT_EQ(driver.size(), 2);
    EXPECT_EQ(libpq, driver);
}

// A stored text that begins with a byte order mark (a supplier's file as it came) reads back whole by
// each road a dataset's rows take: libpq's statement, Qt's driver when libpq's is off, and Qt's driver
// for a value libpq's text form would not send alike (a number the driver writes in exponent form).
TEST_P(PostgresStatementDb, ATextBeginningWithAByteOrderMarkReadsBackWhole)
{
    const QString comMarca = QChar(0xFEFF) + QStringLiteral("<?xml version=\"1.0\"?><nfeProc>ração</nfeProc>");
    Query ins(db());
    ins.sql() << "INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, OBSERVACOES, OBSERVACOES_ADICIONAIS) "
                 "VALUES (1, 1, :OBSERVACOES, 'sem marca')";
    ins.paramByName("OBSERVACOES").setAsString(comMarca);
    ins.execSql();
    // The server counts the stored bytes itself, so a mark lost in writing is told apart from one
    // lost in reading.
    QSqlQuery bytes(db().qt());
    ASSERT_TRUE(bytes.exec("SELECT octet_length(observacoes) FROM kavro_mat.nota_entrada"));
    ASSERT_TRUE(bytes.next());
    EXPECT_EQ(bytes.value(0).toInt(), comMarca.toUtf8().size()) << "stored with its three bytes";
    // The third road leaves libpq's statements on and gets to the driver by its parameter alone.
    struct Caminho {
        const char* nome;
        bool libpq;
        bool expoente;
    } const caminhos[] = {{"libpq", true, false}, {"driver", false, false}, {"driver for a number in exponent form", true, true}};
    for (const Caminho& c : caminhos) {
        SCOPED_TRACE(c.nome);
        setPostgresStatementsEnabled(c.libpq);
        db().releaseStatements();
        Query q(db());
        q.sql() << "SELECT OBSERVACOES, OBSERVACOES_ADICIONAIS, 'x' || OBSERVACOES COM_PREFIXO FROM KAVRO_MAT.NOTA_ENTRADA"
                << (c.expoente ? " WHERE SEQUENCIAL_NOTA_ENTRADA > :MINIMO" : "");
        // The parameter exists only when the WHERE was added above. 1e-7 is written with an
        // exponent, and the row's number 1 is still greater, so the same row is found.
        if (c.expoente)
            q.paramByName("MINIMO").setAsFloat(1e-7);
        q.open();
        ASSERT_EQ(q.recordCount(), 1);
        EXPECT_EQ(q.fieldByName("OBSERVACOES").asString(), comMarca);
        EXPECT_EQ(q.fieldByName("OBSERVACOES_ADICIONAIS").asString(), "sem marca");
        EXPECT_EQ(q.fieldByName("COM_PREFIXO").asString(), QLatin1Char('x') + comMarca) << "a mark inside a text was always kept";
    }
}

// The server's refusal is the driver's error; a failure inside a transaction leaves the connection
// fit for the rollback and what follows; released statements are freed on the server.
TEST_P(PostgresStatementDb, ErrorsAndReleasedStatementsAreTheDriversAlike)
{
    // Answers the error's text, or an empty one when nothing failed. With N = 1 the divisor is 1 -
    // 1, so the server refuses while running the statement.
    auto failure = [&](bool libpq) {
        setPostgresStatementsEnabled(libpq);
        db().releaseStatements();
        Query q(db());
        q.sql() << "SELECT 1 / (:N - 1) R FROM KAVRO.DUAL";
        q.paramByName("N").setAsInteger(1);
        try {
            q.open();
        } catch (const DatabaseError& e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    const QString driver = failure(false);
    // Makes sure there is an error to compare: two empty texts would be equal too.
    EXPECT_TRUE(driver.contains("division by zero")) << driver.toStdString();
    EXPECT_EQ(failure(true), driver);

    db().releaseStatements();
    // Starting from none, the count of two further down can only come from the two queries of this
    // test.
    EXPECT_EQ(preparedOnServer(), 0);
    Query one(db()), two(db());
    one.sql() << "SELECT DUMMY FROM KAVRO.DUAL WHERE 1 = :A";
    two.sql() << "SELECT 1 / :B R FROM KAVRO.DUAL";
    {
        Transaction unit(db());
        one.paramByName("A").setAsInteger(1);
        one.open();
        EXPECT_EQ(one.fieldByName("DUMMY").asString(), "X");
        one.close();
        two.paramByName("B").setAsInteger(0);
        // From this error on PostgreSQL refuses every command in the transaction until it is
        // rolled back, the freeing of a statement included.
        EXPECT_THROW(two.open(), DatabaseError);
        unit.rollback();
    }
    // the failed statement is freed once the transaction ended; the kept one runs again
    one.paramByName("A").setAsInteger(1);
    one.open();
    EXPECT_EQ(one.fieldByName("DUMMY").asString(), "X");
    one.close();
    two.paramByName("B").setAsInteger(2);
    two.open();
    // 1 / 2 has to read 0.5 and not the 0 of an integer division.
    EXPECT_DOUBLE_EQ(two.fieldByName("R").asFloat(), 0.5);
    two.close();
    // One statement for each of the two queries, and nothing besides left over from the failed
    // run.
    EXPECT_EQ(preparedOnServer(), 2);
    db().releaseStatements();
    EXPECT_EQ(preparedOnServer(), 0);
}

// A kept statement the server no longer knows (its session's statements freed behind the layer)
// is prepared again once, outside a transaction; inside one the failure is the caller's.
TEST_P(PostgresStatementDb, AStatementTheServerForgotIsPreparedAgain)
{
    Query q(db());
    q.sql() << "SELECT DUMMY FROM KAVRO.DUAL WHERE 1 = :A";
    // Closes, binds and opens the same Query again, so that each call after the first runs the
    // statement already kept.
    auto dummy = [&] {
        q.close();
        q.paramByName("A").setAsInteger(1);
        q.open();
        return q.fieldByName("DUMMY").asString();
    };
    EXPECT_EQ(dummy(), "X");
    q.close();
    // Sent past the layer, which goes on believing that its statement exists on the server.
    QSqlQuery(db().qt()).exec("DEALLOCATE ALL");
    EXPECT_EQ(dummy(), "X");
    q.close();
    QSqlQuery(db().qt()).exec("DEALLOCATE ALL");
    {
        Transaction unit(db());
        // The run on the forgotten statement has already aborted the transaction, so preparing
        // again could not succeed before the rollback.
        EXPECT_THROW(dummy(), DatabaseError);
        unit.rollback();
    }
    // The failure inside the transaction must not stick to the query: outside it the statement is
    // prepared again as before.
    EXPECT_EQ(dummy(), "X");
}

// A statement whose filters its values switch, sent with its values (planned for them at each run),
// reads what the kept plan reads, for each switch; the kept statement itself then never runs.
TEST_P(PostgresStatementDb, AStatementPlannedWithItsValuesReadsWhatTheKeptPlanReads)
{
    for (const auto& st : parseSchemaScript("CREATE TABLE KAVRO.TESTE_SITUACAO (ID NUMBER(10) PRIMARY KEY, SITUACAO VARCHAR2(1));"))
        for (const auto& ddl : ddlFor(st, GetParam()))
            db().execNative(ddl);
    // The remainder of i by 3 picks the letter: 0 gives A, 1 gives B and 2 gives C, ten rows of
    // each among the thirty.
    db().execNative("INSERT INTO kavro.teste_situacao SELECT i, substr('ABC', 1 + i % 3, 1) FROM generate_series(1, 30) i");
    struct Case {
        const char* a;
        const char* b;
        int id;
        int rows;
    };
    // A lets in the ten B rows, B the ten C rows, both together twenty and neither none. Row 7 is
    // a B (7 % 3 = 1), so it is found with A on and not with B alone.
    const Case cases[] = {{"S", "N", 0, 10}, {"N", "S", 0, 10}, {"S", "S", 0, 20}, {"N", "N", 0, 0}, {"S", "S", 7, 1}, {"N", "S", 7, 0}};
    Query q(db());
    q.sql() << "SELECT ID FROM KAVRO.TESTE_SITUACAO"
            << " WHERE ((:A = 'S' AND SITUACAO = 'B') OR (:B = 'S' AND SITUACAO = 'C'))"
            << "   AND (:ID = 0 OR ID = :ID) ORDER BY ID";
    auto read = [&](const Case& c) {
        q.close();
        q.paramByName("A").setAsString(QString::fromLatin1(c.a));
        q.paramByName("B").setAsString(QString::fromLatin1(c.b));
        q.paramByName("ID").setAsInteger(c.id);
        q.open();
        QList<int> ids;
        for (; !q.eof(); q.next())
            ids << q.fieldByName("ID").asInteger();
        return ids;
    };
    for (const Case& c : cases) {
        // The flag is changed between runs of one Query, so both ways share text and parameters,
        // and the kept plan's answer is the yardstick for the other.
        q.planWithValues = false;
        const QList<int> kept = read(c);
        q.planWithValues = true;
        const QList<int> planned = read(c);
        EXPECT_EQ(kept.size(), c.rows) << c.a << c.b << c.id;
        EXPECT_EQ(planned, kept) << c.a << c.b << c.id;
    }
    q.close();
    db().releaseStatements();
    // planWithValues is still true from the loop above, and the release cleared the runs counted
    // there. The eight rounds go through the six cases and repeat the first two.
    for (int round = 0; round < 8; ++round)
        EXPECT_EQ(read(cases[round % 6]).size(), cases[round % 6].rows);
    QSqlQuery runs(db().qt());
    // The two columns add up to the runs of a prepared statement. SUM over no rows is Null and
    // becomes -1, so the 0 expected below means that the statement is there, prepared, and was
    // never run.
    ASSERT_TRUE(runs.exec("SELECT COALESCE(SUM(generic_plans + custom_plans), -1) FROM pg_prepared_statements "
                          "WHERE statement LIKE '%teste_situacao%'"));
    ASSERT_TRUE(runs.next());
    EXPECT_EQ(runs.value(0).toInt(), 0);
}

TEST(PostgresPlaceholders, NumberedOutsideQuotesAndComments)
{
    // Starts at -1 so that a count left unwritten shows; a text without placeholders must set it
    // to 0.
    int n = -1;
    // The doubled quote does not end the literal, and the line comment ends at the line break, so
    // the question mark after it is the third placeholder.
    EXPECT_EQ(numberedPlaceholders("SELECT ? a, '?''?' b, \"x?\" c /* ? */, ? -- ?\n + ?", &n),
              "SELECT $1 a, '?''?' b, \"x?\" c /* ? */, $2 -- ?\n + $3");
    EXPECT_EQ(n, 3);
    EXPECT_EQ(numberedPlaceholders("SELECT 1", &n), "SELECT 1");
    EXPECT_EQ(n, 0);
    // A quote left open runs to the end of the text: nothing is numbered, and the text comes back
    // as it was.
    EXPECT_EQ(numberedPlaceholders("SELECT '?", &n), "SELECT '?");
    EXPECT_EQ(n, 0);
}

// The TEST_P cases above run only once the suite is given its parameters; the placeholder test is
// a plain TEST and needs neither them nor a database.
KAVRO_DB_TEST_SUITE(PostgresStatementDb);

} // namespace kavro::db
