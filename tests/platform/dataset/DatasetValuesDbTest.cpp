// Values that must read alike on both backends: dates and days, the types of result columns,
// Null parameters of no type, integers from numbers; and the connection a dataset made on a
// database name reads.
#include "DatasetTestSupport.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Transaction.h"

namespace {
namespace datasetvalues {

using namespace kavro;
using namespace kavro::db;

const QDate kDay(2026, 1, 25);

class DatasetValues : public kavro::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        createTable(db());
    }

    void createTable(const Database& d) const
    {
        for (const auto& st : parseSchemaScript("CREATE TABLE KAVRO.TESTE_DATAS (ID NUMBER(10) PRIMARY KEY, "
                                                "DIA DATE, MOMENTO TIMESTAMP, VALOR NUMBER(15,2), NOME VARCHAR2(20));"))
            for (const auto& ddl : ddlFor(st, GetParam()))
                d.execNative(ddl);
    }

    int count(const QString& where, const std::function<void(Query&)>& bind = {}) const
    {
        Query q(db());
        q.sql() << "SELECT COUNT(*) N FROM KAVRO.TESTE_DATAS WHERE " + where;
        if (bind)
            bind(q);
        q.open();
        return q.fieldByName("N").asInteger();
    }
};

// A DATE column holds a day, a TIMESTAMP column a day and a time, on both backends: whatever is
// written into a DATE keeps its day, a day and the same day at midnight are one value.
TEST_P(DatasetValues, DatesAndDaysCompareAlike)
{
    const struct {
        const char* what;
        const char* insert;                      // the row 1
        std::function<void(Query&)> bindInsert;
        const char* where;
        std::function<void(Query&)> bindWhere;
        int found;
    } cases[] = {
        {"a day found by midnight of that day", "INSERT INTO KAVRO.TESTE_DATAS (ID, DIA) VALUES (1, :D)",
         [](Query& q) { q.paramByName("D").setAsDate(kDay); }, "DIA >= :M AND DIA <= :M",
         [](Query& q) { q.paramByName("M").setAsDateTime(kDay.startOfDay()); }, 1},
        {"a day is before a later time of that day", "INSERT INTO KAVRO.TESTE_DATAS (ID, DIA) VALUES (1, :D)",
         [](Query& q) { q.paramByName("D").setAsDate(kDay); }, "DIA < :T",
         [](Query& q) { q.paramByName("T").setAsDateTime(QDateTime(kDay, QTime(8, 0))); }, 1},
        {"SYSDATE written into a DATE is today", "INSERT INTO KAVRO.TESTE_DATAS (ID, DIA) VALUES (1, SYSDATE)", {},
         "DIA = TRUNC(SYSDATE)", {}, 1},
        {"a date and time written into a DATE keeps its day",
         "INSERT INTO KAVRO.TESTE_DATAS (ID, DIA) VALUES (1, :T)",
         [](Query& q) { q.paramByName("T").setAsDateTime(QDateTime(kDay, QTime(14, 30, 5))); }, "DIA = :D",
         [](Query& q) { q.paramByName("D").setAsDate(kDay); }, 1},
        {"an update of a DATE with a date and time keeps the day too",
         "INSERT INTO KAVRO.TESTE_DATAS (ID, DIA) VALUES (1, :D)", [](Query& q) { q.paramByName("D").setAsDate(kDay); },
         "DIA = :D", [](Query& q) {
             Query up(q.database());
             up.sql() << "UPDATE KAVRO.TESTE_DATAS SET DIA = :T";
             up.paramByName("T").setAsDateTime(QDateTime(kDay.addDays(1), QTime(23, 59)));
             up.execSql();
             q.paramByName("D").setAsDate(kDay.addDays(1));
         },
         1},
        {"a TIMESTAMP at midnight is the day", "INSERT INTO KAVRO.TESTE_DATAS (ID, MOMENTO) VALUES (1, :T)",
         [](Query& q) { q.paramByName("T").setAsDateTime(kDay.startOfDay()); }, "MOMENTO = :D",
         [](Query& q) { q.paramByName("D").setAsDate(kDay); }, 1},
        {"a TIMESTAMP keeps its time", "INSERT INTO KAVRO.TESTE_DATAS (ID, MOMENTO) VALUES (1, :T)",
         [](Query& q) { q.paramByName("T").setAsDateTime(QDateTime(kDay, QTime(8, 15, 30))); },
         "MOMENTO > :D AND MOMENTO < :E AND MOMENTO = :T", [](Query& q) {
             q.paramByName("D").setAsDate(kDay);
             q.paramByName("E").setAsDate(kDay.addDays(1));
             q.paramByName("T").setAsDateTime(QDateTime(kDay, QTime(8, 15, 30)));
         },
         1},
        {"SYSDATE into a TIMESTAMP is between today and tomorrow",
         "INSERT INTO KAVRO.TESTE_DATAS (ID, MOMENTO) VALUES (1, SYSDATE)", {},
         "MOMENTO >= TRUNC(SYSDATE) AND MOMENTO <= SYSDATE", {}, 1},
        {"the IN-list's DATE rows match a day", "INSERT INTO KAVRO.TESTE_DATAS (ID, DIA) VALUES (1, :D)",
         [](Query& q) { q.paramByName("D").setAsDate(kDay); },
         "DIA IN (SELECT DATA FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 7)", [](Query& q) {
             Query in(q.database());
             in.sql() << "INSERT INTO KAVRO.CLAUSULA_IN (CHAVE, DATA) VALUES (7, :T)";
             in.paramByName("T").setAsDateTime(kDay.startOfDay());
             in.execSql();
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        exec("DELETE FROM KAVRO.TESTE_DATAS");
        exec("DELETE FROM KAVRO.CLAUSULA_IN");
        Query ins(db());
        ins.sql() << QString::fromUtf8(c.insert);
        if (c.bindInsert)
            c.bindInsert(ins);
        ins.execSql();
        EXPECT_EQ(count(QString::fromUtf8(c.where), c.bindWhere), c.found);
    }

    // what is read back: the day of a DATE, the time of a TIMESTAMP
    exec("DELETE FROM KAVRO.TESTE_DATAS");
    Query ins(db());
    ins.sql() << "INSERT INTO KAVRO.TESTE_DATAS (ID, DIA, MOMENTO) VALUES (1, :T, :T)";
    ins.paramByName("T").setAsDateTime(QDateTime(kDay, QTime(14, 30, 5)));
    ins.execSql();
    Query read(db());
    read.sql() << "SELECT DIA, MOMENTO FROM KAVRO.TESTE_DATAS";
    read.open();
    EXPECT_EQ(read.fieldByName("DIA").dataType(), FieldType::Date);
    EXPECT_EQ(read.fieldByName("DIA").value(), QVariant(kDay));
    EXPECT_EQ(read.fieldByName("MOMENTO").asDateTime(), QDateTime(kDay, QTime(14, 30, 5)));
}

// A cached edit finds its row by the old values it read, dates included.
TEST_P(DatasetValues, ACachedEditKeyedByItsOldDateApplies)
{
    exec("INSERT INTO KAVRO.TESTE_DATAS (ID, DIA, MOMENTO) VALUES (1, SYSDATE, SYSDATE)");
    Query ins(db());
    ins.sql() << "INSERT INTO KAVRO.TESTE_DATAS (ID, DIA, MOMENTO) VALUES (:ID, :T, :T)";
    const QDateTime moments[] = {kDay.startOfDay(), QDateTime(kDay, QTime(9, 45, 1))};
    for (int i = 0; i < 2; ++i) {
        ins.paramByName("ID").setAsInteger(i + 2);
        ins.paramByName("T").setAsDateTime(moments[i]);
        ins.execSql();
    }
    UpdateSQL upd;
    upd.modifySQL() << "UPDATE KAVRO.TESTE_DATAS SET NOME = :NOME"
                    << " WHERE ID = :OLD_ID AND DIA = :OLD_DIA AND MOMENTO = :OLD_MOMENTO";
    Query q(db());
    q.setCachedUpdates(true);
    q.setUpdateObject(&upd);
    q.sql() << "SELECT ID, DIA, MOMENTO, NOME FROM KAVRO.TESTE_DATAS ORDER BY ID";
    q.open();
    ASSERT_EQ(q.recordCount(), 3);
    for (; !q.eof(); q.next()) {
        q.edit();
        q.fieldByName("NOME").setAsString("editado");
        q.post();
    }
    {
        Transaction t(db());
        ASSERT_NO_THROW(q.applyUpdates());
        t.commit();
    }
    q.commitUpdates();
    EXPECT_EQ(count("NOME = 'editado'"), 3);
}

// The type of a result column is that of the table's column it comes from, else that of its values.
TEST_P(DatasetValues, ResultColumnsTakeTheTypeOfWhatTheyRead)
{
    exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (12, 'Doze')");
    exec("INSERT INTO KAVRO.TESTE_DATAS (ID, DIA, VALOR) VALUES (1, TRUNC(SYSDATE), 12.5)");
    exec("INSERT INTO KAVRO.TESTE_DATAS (ID, DIA) VALUES (2, TRUNC(SYSDATE))");
    const QDate today = [&] {
        Query q(db());
        q.sql() << "SELECT TRUNC(SYSDATE) HOJE FROM DUAL";
        q.open();
        return q.field(0).asDate();
    }();
    const struct {
        const char* what;
        const char* sql;
        std::vector<FieldType> types;      // any of these
        QVariant first;                    // the value of the first row (invalid: not compared)
    } cases[] = {
        {"a text expression named like a number column", "SELECT 'A-' || 12 AS CODIGO_EMPRESA FROM DUAL",
         {FieldType::String}, "A-12"},
        {"a text column named like a number column", "SELECT RAZAO_SOCIAL AS CODIGO_EMPRESA FROM KAVRO_FIS.EMPRESA",
         {FieldType::String}, "Doze"},
        {"a number column under another name", "SELECT CODIGO_EMPRESA AS RAZAO_SOCIAL FROM KAVRO_FIS.EMPRESA",
         {FieldType::Float}, 12.0},
        {"a number column through a subquery", "SELECT X.CODIGO_EMPRESA FROM (SELECT CODIGO_EMPRESA FROM KAVRO_FIS.EMPRESA) X",
         {FieldType::Float}, 12.0},
        {"the day", "SELECT TRUNC(SYSDATE) AS V FROM DUAL", {FieldType::Date}, today},
        {"the server's date and time", "SELECT SYSDATE AS V FROM DUAL", {FieldType::DateTime, FieldType::Date}, {}},
        {"the latest day of a DATE column", "SELECT MAX(DIA) AS DIA FROM KAVRO.TESTE_DATAS", {FieldType::Date}, today},
        {"a count", "SELECT COUNT(*) AS VALOR FROM KAVRO.TESTE_DATAS", {FieldType::Integer}, qlonglong(2)},
        {"a number or a whole default", "SELECT NVL(VALOR, 0) AS DIA FROM KAVRO.TESTE_DATAS ORDER BY ID",
         {FieldType::Float}, 12.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Query q(db());
        q.sql() << QString::fromUtf8(c.sql);
        q.open();
        ASSERT_FALSE(q.isEmpty());
        const FieldType t = q.field(0).dataType();
        EXPECT_TRUE(std::find(c.types.begin(), c.types.end(), t) != c.types.end()) << int(t);
        if (c.first.isValid()) {
            EXPECT_EQ(q.field(0).value(), c.first);
        }
        if (t == FieldType::DateTime) {
            EXPECT_EQ(q.field(0).asDate(), today);
        }
    }
}

// A Null parameter of no type (what a Null field's value gives) answers the same on both backends.
TEST_P(DatasetValues, NullParametersOfNoTypeAnswerAlike)
{
    exec("INSERT INTO KAVRO.TESTE_DATAS (ID, NOME, VALOR) VALUES (1, 'um', 1)");
    exec("INSERT INTO KAVRO.TESTE_DATAS (ID, NOME, VALOR) VALUES (2, 'dois', 2)");
    const struct {
        const char* what;
        const char* where;
        QVariant value;
        FieldType declared;
        int found;
    } cases[] = {
        {"a Null of no type: every row", "(:P IS NULL OR NOME = :P)", QVariant(), FieldType::Unknown, 2},
        {"a Null of no type against a number", "(:P IS NULL OR VALOR = :P)", QVariant(), FieldType::Unknown, 2},
        {"a Null of no type in a comparison", "VALOR = :P OR NOME = :P", QVariant(), FieldType::Unknown, 0},
        {"a Null of no type in a function", "COALESCE(:P, NOME) = 'um'", QVariant(), FieldType::Unknown, 1},
        {"a Null text", "(:P IS NULL OR NOME = :P)", QVariant(), FieldType::String, 2},
        {"a value", "(:P IS NULL OR NOME = :P)", "dois", FieldType::Unknown, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(count(QString::fromUtf8(c.where),
                        [&](Query& q) {
                            Param& p = q.paramByName("P");
                            if (c.declared != FieldType::Unknown)
                                p.setDataType(c.declared);
                            p.setValue(c.value);
                        }),
                  c.found);
    }
    // written and read as Null
    Query ins(db());
    ins.sql() << "INSERT INTO KAVRO.TESTE_DATAS (ID, VALOR, DIA) VALUES (3, :P, :P)";
    ins.paramByName("P").setValue(QVariant());
    ins.execSql();
    EXPECT_EQ(count("ID = 3 AND VALOR IS NULL AND DIA IS NULL"), 1);
    Query sel(db());
    sel.sql() << "SELECT :P AS V FROM DUAL";
    sel.paramByName("P").setValue(QVariant());
    sel.open();
    EXPECT_TRUE(sel.field(0).isNull());
}

// A number made an integer goes to the nearest one, halves away from zero.
TEST_P(DatasetValues, IntegersFromNumbersAreRoundedToTheNearest)
{
    const struct {
        double number;
        qlonglong integer;
    } cases[] = {{1.15 * 100, 115}, {114.4, 114}, {2.5, 3}, {-2.5, -3}, {-1.15 * 100, -115}, {0.49999, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(convert::toLargeInt(c.number), c.integer);
        EXPECT_EQ(convert::toLargeInt(QString::number(c.number, 'g', 17)), c.integer);
        exec("DELETE FROM KAVRO.TESTE_DATAS");
        Query ins(db());
        ins.sql() << "INSERT INTO KAVRO.TESTE_DATAS (ID, VALOR) VALUES (1, :V)";
        ins.paramByName("V").setDataType(FieldType::Integer);
        ins.paramByName("V").setValue(c.number);
        ins.execSql();
        Query q(db());
        q.sql() << "SELECT VALOR, VALOR / 100 AS FRACAO FROM KAVRO.TESTE_DATAS";
        q.open();
        EXPECT_DOUBLE_EQ(q.fieldByName("VALOR").asFloat(), double(c.integer));
        EXPECT_EQ(q.fieldByName("VALOR").asInteger(), c.integer);
    }
}

// A dataset made on a database name reads the connection the name stands for when it opens; its
// cached changes are written where its rows came from.
TEST_P(DatasetValues, ADatasetOnADatabaseNameOpensWhereTheNameStands)
{
    kavro::test::TestDatabase other(GetParam());
    createTable(other.db());
    for (const Database* d : {&db(), &other.db()}) {
        Query ins(*d);
        ins.sql() << "INSERT INTO KAVRO.TESTE_DATAS (ID, NOME) VALUES (1, :N)";
        ins.paramByName("N").setAsString(d == &db() ? "primeiro" : "segundo");
        ins.execSql();
    }
    const QString alias = "Base_Teste";
    Database::setAlias(alias, db());
    Query named(alias);
    Query mine(db());   // on a connection, not a name: never closed by closeDatasets
    mine.sql() << "SELECT NOME FROM KAVRO.TESTE_DATAS";
    mine.open();
    UpdateSQL upd;
    upd.modifySQL() << "UPDATE KAVRO.TESTE_DATAS SET NOME = :NOME WHERE ID = :OLD_ID";
    named.setCachedUpdates(true);
    named.setUpdateObject(&upd);
    named.sql() << "SELECT ID, NOME FROM KAVRO.TESTE_DATAS";
    named.open();
    EXPECT_EQ(named.fieldByName("NOME").asString(), "primeiro");
    named.edit();
    named.fieldByName("NOME").setAsString("primeiro editado");
    named.post();
    named.applyUpdates();
    named.commitUpdates();

    Database::setAlias(alias, other.db());
    Query::closeDatasets(alias.toUpper());
    EXPECT_FALSE(named.active());
    EXPECT_TRUE(mine.active());
    named.open();
    EXPECT_EQ(named.fieldByName("NOME").asString(), "segundo");
    named.edit();
    named.fieldByName("NOME").setAsString("segundo editado");
    named.post();
    named.applyUpdates();
    named.commitUpdates();
    Database::removeAlias(alias);

    Query check(other.db());
    check.sql() << "SELECT NOME FROM KAVRO.TESTE_DATAS";
    check.open();
    EXPECT_EQ(check.field(0).asString(), "segundo editado");
    mine.close();
    mine.open();
    EXPECT_EQ(mine.field(0).asString(), "primeiro editado");
}

KAVRO_DB_TEST_SUITE(DatasetValues);

// A statement that fails at a later row (SQLite computes a row when it is read) raises its error:
// the dataset shows none of the rows before it, and runs its next statement as usual.
TEST_P(DatasetValues, AStatementFailingAtALaterRowRaisesItsError)
{
    for (int id = 1; id <= 5; ++id)
        exec(QString("INSERT INTO KAVRO.TESTE_DATAS (ID, NOME) VALUES (%1, 'n%1')").arg(id));
    // the third row's value cannot be computed
    const QString failing = GetParam() == Backend::SQLite
                                ? "SELECT ID, ABS(CASE WHEN ID = 3 THEN -9223372036854775807 - 1 ELSE ID END) AS V "
                                  "FROM KAVRO.TESTE_DATAS ORDER BY ID"
                                : "SELECT ID, 1 / (ID - 3) AS V FROM KAVRO.TESTE_DATAS ORDER BY ID";
    Query q(db());
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        q.sql().clear();
        q.sql() << failing;
        EXPECT_THROW(q.open(), DatabaseError);
        EXPECT_FALSE(q.active());
        q.sql().clear();
        q.sql() << "SELECT ID, NOME FROM KAVRO.TESTE_DATAS WHERE ID >= :ID ORDER BY ID";
        q.paramByName("ID").setAsInteger(2);
        q.open();
        EXPECT_EQ(q.recordCount(), 4);
        EXPECT_EQ(q.fieldByName("NOME").asString(), "n2");
        q.close();
    }
}

// Rows read again through a kept statement: the first row, the only row, no row and every row, each
// value of the type of its field: a field declared in code keeps its own type, an expression takes
// the type of its values, empty text reads as Null.
TEST_P(DatasetValues, RowsReadAgainKeepTheirValuesAndTypes)
{
    exec("INSERT INTO KAVRO.TESTE_DATAS (ID, DIA, MOMENTO, VALOR, NOME) VALUES (1, TRUNC(SYSDATE), NULL, 12.5, 'um')");
    exec("INSERT INTO KAVRO.TESTE_DATAS (ID, DIA, MOMENTO, VALOR, NOME) VALUES (2, NULL, NULL, 7, NULL)");
    exec("INSERT INTO KAVRO.TESTE_DATAS (ID, DIA, MOMENTO, VALOR, NOME) VALUES (3, NULL, NULL, NULL, 'três')");
    Query q(db());
    q.addField("ID", FieldType::String);
    q.sql() << "SELECT ID, DIA, VALOR, NOME, CASE WHEN ID = 1 THEN '' ELSE 'x' END AS EXPR, ID * 2 AS DOBRO "
               "FROM KAVRO.TESTE_DATAS WHERE ID >= :DE AND ID <= :ATE ORDER BY ID";
    const struct {
        int from, to;
        QStringList ids;
    } runs[] = {{1, 3, {"1", "2", "3"}}, {2, 2, {"2"}}, {4, 9, {}}, {1, 1, {"1"}}, {1, 3, {"1", "2", "3"}}};
    for (const auto& r : runs) {
        SCOPED_TRACE(QString("%1-%2").arg(r.from).arg(r.to).toStdString());
        q.close();
        q.paramByName("DE").setAsInteger(r.from);
        q.paramByName("ATE").setAsInteger(r.to);
        q.open();
        QStringList ids;
        for (q.first(); !q.eof(); q.next())
            ids << q.fieldByName("ID").value().toString();
        EXPECT_EQ(ids, r.ids);
        if (r.ids.isEmpty())
            continue;
        EXPECT_EQ(q.fieldByName("ID").dataType(), FieldType::String);
        EXPECT_EQ(q.fieldByName("DIA").dataType(), FieldType::Date);
        EXPECT_EQ(q.fieldByName("VALOR").dataType(), FieldType::Float);
        EXPECT_EQ(q.fieldByName("NOME").dataType(), FieldType::String);
        q.first();
        const int first = r.from;
        EXPECT_EQ(q.fieldByName("ID").value().typeId(), QMetaType::QString);
        EXPECT_EQ(q.fieldByName("DOBRO").asInteger(), first * 2);
        if (first == 1) {
            EXPECT_EQ(q.fieldByName("DIA").value().typeId(), QMetaType::QDate);
            EXPECT_EQ(q.fieldByName("VALOR").value(), QVariant(12.5));
            EXPECT_EQ(q.fieldByName("NOME").asString(), "um");
            EXPECT_TRUE(q.fieldByName("EXPR").isNull());
        } else {
            EXPECT_TRUE(q.fieldByName("DIA").isNull());
            EXPECT_TRUE(q.fieldByName("NOME").isNull());
            EXPECT_EQ(q.fieldByName("VALOR").value(), QVariant(7.0));
            EXPECT_EQ(q.fieldByName("EXPR").asString(), "x");
        }
        if (r.ids.size() == 3) {
            q.last();
            EXPECT_EQ(q.fieldByName("NOME").asString(), "três");
            EXPECT_TRUE(q.fieldByName("VALOR").isNull());
        }
    }
}

// A field looked up by name is the dataset's field of that name now: after the dataset is opened
// again over other columns, in another spelling, with two columns of one name (the first), and in a
// dataset made where another one was.
TEST_P(DatasetValues, FieldsAreFoundByTheirNameAsTheyStandNow)
{
    exec("INSERT INTO KAVRO.TESTE_DATAS (ID, VALOR, NOME) VALUES (1, 12.5, 'um')");
    Query q(db());
    q.sql() << "SELECT ID, NOME, VALOR FROM KAVRO.TESTE_DATAS";
    q.open();
    EXPECT_EQ(q.fieldByName("NOME").asString(), "um");
    EXPECT_EQ(q.fieldByName("nome").asString(), "um");
    q.close();
    q.sql().clear();
    q.sql() << "SELECT VALOR AS NOME, NOME AS VALOR, ID AS ID2 FROM KAVRO.TESTE_DATAS";
    q.open();
    EXPECT_DOUBLE_EQ(q.fieldByName("NOME").asFloat(), 12.5);
    EXPECT_EQ(q.fieldByName("VALOR").asString(), "um");
    EXPECT_EQ(q.findField("ID"), nullptr);
    q.close();
    q.sql().clear();
    q.sql() << "SELECT NOME, ID AS NOME FROM KAVRO.TESTE_DATAS";
    q.open();
    EXPECT_EQ(q.fieldByName("NOME").index(), 0);
    EXPECT_EQ(q.fieldByName("NOME").asString(), "um");
    q.close();
    for (const char* column : {"NOME", "VALOR", "ID", "NOME"}) {
        SCOPED_TRACE(column);
        Query each(db());
        each.sql() << QString("SELECT %1 AS CAMPO, 'fixo' AS OUTRO FROM KAVRO.TESTE_DATAS").arg(column);
        each.open();
        EXPECT_EQ(each.fieldByName("CAMPO").asString(), QString(column) == "NOME" ? "um" : QString(column) == "ID" ? "1" : "12.5");
        EXPECT_EQ(each.fieldByName("OUTRO").asString(), "fixo");
    }
}

// Texts repeated row after row (more distinct ones than a column remembers, of equal lengths, with
// accents; then 40 names of one length in turn, three rounds, the last backwards, as many parties'
// names repeat down a list) read as written, in a text field and in an expression; a value changed
// in one row leaves the others that read the same text as they were.
TEST_P(DatasetValues, RepeatedTextsReadAsTheyStand)
{
    QStringList textos{"abc", "abd", "ação", "abc", "xyz", "", "pqr", "abd", "ação", "uvw", "abc", "abc"};
    for (int volta = 0; volta < 3; ++volta)
        for (int i = 0; i < 40; ++i)
            textos << QStringLiteral("Parte ção %1").arg(volta < 2 ? i : 39 - i, 2, 10, QLatin1Char('0'));
    inTransaction(db(), [&] {
        for (int i = 0; i < textos.size(); ++i) {
            Query ins(db());
            ins.sql() << "INSERT INTO KAVRO.TESTE_DATAS (ID, NOME) VALUES (:ID, :NOME)";
            ins.paramByName("ID").setAsInteger(i + 1);
            if (textos[i].isEmpty())
                ins.paramByName("NOME").setDataType(FieldType::String);
            else
                ins.paramByName("NOME").setAsString(textos[i]);
            ins.execSql();
        }
    });
    Query q(db());
    q.sql() << "SELECT ID, NOME, 'n' || NOME AS EXPR FROM KAVRO.TESTE_DATAS ORDER BY ID";
    q.open();
    QStringList nomes, expressoes;
    for (q.first(); !q.eof(); q.next()) {
        nomes << q.fieldByName("NOME").asString();
        expressoes << q.fieldByName("EXPR").asString();
    }
    EXPECT_EQ(nomes, textos);
    QStringList esperadas;
    for (const QString& t : textos)
        esperadas << (t.isEmpty() ? QString() : "n" + t);
    EXPECT_EQ(expressoes, esperadas);
    // rows 1, 4, 11 and 12 read "abc": the first changed in memory only
    q.setCachedUpdates(true);
    q.first();
    q.edit();
    q.fieldByName("NOME").setAsString("mudou");
    q.post();
    q.moveTo(3);
    EXPECT_EQ(q.fieldByName("NOME").asString(), "abc");
    q.moveTo(11);
    EXPECT_EQ(q.fieldByName("NOME").asString(), "abc");
    q.cancelUpdates();
}

// A dataset opened again over other statements (fewer columns, more columns with a calculated one,
// a refresh), and a new one after others went, holds each result's own values: none is left over
// from the rows read before.
TEST_P(DatasetValues, ReopenedOverOtherColumnsHoldsOnlyTheirValues)
{
    exec("INSERT INTO KAVRO.TESTE_DATAS (ID, DIA, MOMENTO, VALOR, NOME) VALUES (1, TRUNC(SYSDATE), NULL, 12.5, 'um')");
    exec("INSERT INTO KAVRO.TESTE_DATAS (ID, DIA, MOMENTO, VALOR, NOME) VALUES (2, NULL, NULL, NULL, NULL)");
    exec("INSERT INTO KAVRO.TESTE_DATAS (ID, DIA, MOMENTO, VALOR, NOME) VALUES (3, NULL, NULL, 3, 'três')");
    Query q(db());
    auto ler = [&](const QString& sql, const QString& campo) {
        q.close();
        q.sql().clear();
        q.sql() << sql;
        q.open();
        QStringList valores;
        for (q.first(); !q.eof(); q.next())
            valores << (q.fieldByName(campo).isNull() ? QStringLiteral("-") : q.fieldByName(campo).asString());
        return valores;
    };
    EXPECT_EQ(ler("SELECT ID, DIA, VALOR, NOME FROM KAVRO.TESTE_DATAS ORDER BY ID", "NOME"), QStringList({"um", "-", "três"}));
    EXPECT_EQ(ler("SELECT NOME FROM KAVRO.TESTE_DATAS WHERE ID = 2", "NOME"), QStringList({"-"}));
    EXPECT_EQ(ler("SELECT ID, VALOR, NOME, DIA, MOMENTO, ID * 10 AS DEZ FROM KAVRO.TESTE_DATAS ORDER BY ID DESC", "VALOR"),
              QStringList({"3", "-", "12.5"}));
    EXPECT_TRUE(q.fieldByName("MOMENTO").isNull());
    EXPECT_EQ(q.fieldByName("DEZ").asInteger(), 10);
    q.close();
    q.sql().clear();
    q.sql() << "SELECT ID, VALOR FROM KAVRO.TESTE_DATAS ORDER BY ID";
    Field& dobro = q.addCalculatedField("DOBRO", FieldType::Float);
    q.onCalcFields = [&](Query& d) {
        if (!d.fieldByName("VALOR").isNull())
            dobro.setAsFloat(2 * d.fieldByName("VALOR").asFloat());
    };
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        vez == 0 ? q.open() : q.refresh();
        QStringList dobros;
        for (q.first(); !q.eof(); q.next())
            dobros << (dobro.isNull() ? QStringLiteral("-") : dobro.asString());
        EXPECT_EQ(dobros, QStringList({"25", "-", "6"}));
    }
    // a new dataset after others went (their rows' memory kept for the thread's next results)
    {
        Query largo(db());
        largo.sql() << "SELECT ID, DIA, MOMENTO, VALOR, NOME, ID * 10 AS DEZ FROM KAVRO.TESTE_DATAS ORDER BY ID";
        largo.open();
    }
    Query novo(db());
    novo.sql() << "SELECT NOME FROM KAVRO.TESTE_DATAS ORDER BY ID DESC";
    Field& marca = novo.addCalculatedField("MARCA", FieldType::String, 5);
    novo.onCalcFields = [](Query&) {};
    novo.open();
    QStringList lidos;
    for (novo.first(); !novo.eof(); novo.next())
        lidos << (novo.fieldByName("NOME").isNull() ? QStringLiteral("-") : novo.fieldByName("NOME").asString()) + "/"
                     + (marca.isNull() ? QStringLiteral("-") : marca.asString());
    EXPECT_EQ(lidos, QStringList({"três/-", "-/-", "um/-"}));
}

// A dataset read again over its last result, where the Nulls and the values of each column trade
// places from one reading to the next (a Null over a value, a value over a Null, a Null over a Null,
// more rows and fewer), holds what a dataset made anew reads: the same values, Nulls and types.
TEST_P(DatasetValues, ReadAgainOverItsLastResultReadsAsANewDataset)
{
    exec("INSERT INTO KAVRO.TESTE_DATAS (ID, DIA, MOMENTO, VALOR, NOME) VALUES (1, TRUNC(SYSDATE), NULL, 12.5, 'um')");
    exec("INSERT INTO KAVRO.TESTE_DATAS (ID, DIA, MOMENTO, VALOR, NOME) VALUES (2, NULL, NULL, NULL, NULL)");
    exec("INSERT INTO KAVRO.TESTE_DATAS (ID, DIA, MOMENTO, VALOR, NOME) VALUES (3, NULL, NULL, 3, 'três')");
    exec("INSERT INTO KAVRO.TESTE_DATAS (ID, DIA, MOMENTO, VALOR, NOME) VALUES (4, TRUNC(SYSDATE), NULL, NULL, 'quatro')");
    const QString sql = "SELECT ID, DIA, VALOR, NOME, CASE WHEN ID = :N THEN NULL ELSE ID * 2 END AS DOBRO, "
                        "CASE WHEN ID = :N THEN 'x' END AS MARCA FROM KAVRO.TESTE_DATAS "
                        "WHERE ID >= :DE ORDER BY ID * :ORDEM";
    auto valores = [](Query& q) {
        QStringList linhas;
        for (q.first(); !q.eof(); q.next()) {
            QStringList linha;
            for (int i = 0; i < q.fieldCount(); ++i) {
                const QVariant v = q.field(i).value();
                linha << QString("%1:%2:%3").arg(v.isNull() ? "null" : v.toString(), v.metaType().name()).arg(int(q.field(i).dataType()));
            }
            linhas << linha.join(u'|');
        }
        return linhas;
    };
    auto abre = [&](Query& q, int n, int de, int ordem) {
        q.close();
        q.paramByName("N").setAsInteger(n);
        q.paramByName("DE").setAsInteger(de);
        q.paramByName("ORDEM").setAsInteger(ordem);
        q.open();
    };
    const struct {
        int n, de, ordem;
    } leituras[] = {{1, 1, 1}, {2, 1, -1}, {2, 1, -1}, {3, 2, 1}, {4, 1, 1}, {1, 1, -1}, {9, 4, 1}, {1, 1, 1}};
    Query q(db());
    q.sql() << sql;
    for (const auto& l : leituras) {
        SCOPED_TRACE(QString("%1 %2 %3").arg(l.n).arg(l.de).arg(l.ordem).toStdString());
        abre(q, l.n, l.de, l.ordem);
        Query novo(db());
        novo.sql() << sql;
        abre(novo, l.n, l.de, l.ordem);
        const QStringList esperado = valores(novo);
        EXPECT_EQ(esperado.size(), 5 - l.de);
        EXPECT_EQ(valores(q), esperado);
    }
}

} // namespace datasetvalues
} // namespace
