/*
 * Checks the translation of the system's SQL into text for SQLite or PostgreSQL, with one
 * positional slot per bound value. A table of cases compares translated texts, slots and refusal
 * messages without a database. The same statements then run on real connections: run() translates,
 * binds and executes, rows() copies the results out, and exerciseStatements() holds the sequence,
 * whose order matters because its later queries read the two rows inserted first. SQLite runs in
 * memory; PostgreSQL runs when an environment variable gives a server, inside a transaction that
 * is rolled back.
 */
#include "platform/core/Exceptions.h"
#include "platform/db/SqlTranslator.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <QUuid>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace kavro::db;

namespace {

constexpr Backend SQ = Backend::SQLite;
constexpr Backend PG = Backend::PostgreSQL;

// Test parameters carry their type in their name: S text, I integer, F float, D date, DT date-time,
// B boolean, BL blob; any other name is of unknown type.
FieldType typeByName(const QString& name)
{
    // The name is upper-cased before the lookup, so :s and :S are both text. A name outside the
    // table, such as :A or :U, comes back as Unknown and its placeholder gets no cast on
    // PostgreSQL.
    static const QHash<QString, FieldType> types{
        {"S", FieldType::String}, {"I", FieldType::Integer}, {"F", FieldType::Float},
        {"D", FieldType::Date}, {"DT", FieldType::DateTime}, {"B", FieldType::Boolean},
        {"BL", FieldType::Blob}};
    return types.value(name.toUpper(), FieldType::Unknown);
}

// Gives a slot a printable form for comparing with Case::bound. Session values get a leading "@"
// so that they cannot be taken for parameters of the statement, while a parameter keeps the
// spelling it has in the SQL: (A = :A OR :a IS NULL) yields "A" and then "a".
QString slotText(const ParameterSlot& s)
{
    switch (s.session) {
    case SessionValue::None: return s.name;
    case SessionValue::Company: return "@company";
    case SessionValue::UserName: return "@user";
    case SessionValue::UserId: return "@uid";
    case SessionValue::NoInsert: return "@noinsert";
    case SessionValue::NoUpdate: return "@noupdate";
    case SessionValue::NoDelete: return "@nodelete";
    }
    return {};
}

// One statement for one backend, with either its translation and slots or its refusal. A case that
// expects an error leaves the expected text and the slots empty, because the test stops at the
// message and does not look at them.
struct Case {
    const char* what;
    Backend backend;
    QString sql;
    QString expected;   // translated text (unused when an error is expected)
    // One entry for each question mark, in the order they stand in the translated text, repeats
    // included: VALUES (:1, :2,:1) gives 1, 2, 1.
    QStringList bound;  // names of the slots; "@..." for session values
    QString error;      // message of the refusal, empty when the statement translates
};

// The start shared by the refusal messages. It has to be defined before the table of cases:
// objects at namespace scope are initialised in the order they are written, and the table builds
// its messages from this string.
const QString refused = QStringLiteral("Construção SQL não suportada: ");

// Texts are compared character by character, so the blanks left by a removed piece are part of the
// expectation: "select 1 from dual union" becomes "select 1  union", with two blanks. Slots follow
// the translated text, not the source. DIAS_ENTRE(:DE, :ATE) subtracts the first date from the
// second, so on SQLite ATE's placeholder comes first and the slots are ATE, DE. Where the two
// backends need different SQL, a construct has a case for each.
const Case cases[] = {
    {"literals and quoted identifiers untouched", SQ,
     R"(SELECT 'a:b ? it''s -- /* x */' "Col:?'", NVL FROM T -- fim)",
     R"(SELECT 'a:b ? it''s -- /* x */' "Col:?'", NVL FROM T -- fim)", {}, {}},
    {"markers and PRG comments kept", SQ,
     "SELECT /*PRG #4043*/ A FROM T\n/* Clausula WHERE */ WHERE A = :A\n/* Clausula ORDER BY */",
     "SELECT /*PRG #4043*/ A FROM T\n/* Clausula WHERE */ WHERE A = ?\n/* Clausula ORDER BY */", {"A"}, {}},
    {"placeholders and quotes inside comments neutralised", PG,
     "SELECT 1 /* :b ou ? d'x' \"q\" `z` */ -- :c? it's\nFROM T WHERE A = :S",
     "SELECT 1 /* .b ou   d x   q   z  */ -- .c  it s\nFROM T WHERE A = ?::text", {"S"}, {}},
    {"a comment opener inside a comment neutralised", PG, "SELECT 1 /* a /* b */ FROM T /* c/*/",
     "SELECT 1 /* a  * b */ FROM T /* c */", {}, {}},
    {"PostgreSQL casts are no parameters", PG, "SELECT CODIGO::text, :X::date FROM T",
     "SELECT CODIGO::text, ?::date FROM T", {"X"}, {}},
    {"a colon inside a literal", SQ, "SELECT * FROM T WHERE HORA = '12:30' AND D = :D",
     "SELECT * FROM T WHERE HORA = '12:30' AND D = ?", {"D"}, {}},
    {"a name used twice gives two slots", SQ, "SELECT * FROM T WHERE (A = :A OR :a IS NULL)",
     "SELECT * FROM T WHERE (A = ? OR ? IS NULL)", {"A", "a"}, {}},
    {"numeric names", SQ, "INSERT INTO T VALUES (:1, :2,:1)", "INSERT INTO T VALUES (?, ?,?)", {"1", "2", "1"}, {}},
    {"casts by bound type on PostgreSQL", PG, "SELECT :S, :I, :F, :D, :DT, :B, :BL, :U FROM T",
     "SELECT ?::text, ?::bigint, ?::numeric, ?::date, ?::timestamp, ?::numeric, ?::bytea, ? FROM T",
     {"S", "I", "F", "D", "DT", "B", "BL", "U"}, {}},
    {"no casts on SQLite", SQ, "SELECT :S, :I FROM T", "SELECT ?, ? FROM T", {"S", "I"}, {}},

    {"session values on PostgreSQL", PG,
     "SELECT KAVRO.PKG_KAVRO.GET_EMPRESA, kavro.pkg_kavro.Get_Empresa(), USER, trim(user()), uid,\n"
     " kavro.pkg_kavro.get_NO_INSERT, KAVRO.PKG_KAVRO.GET_NO_UPDATE ( ), kavro.pkg_kavro.get_no_delete FROM T",
     "SELECT ?::numeric, ?::numeric, ?::text, trim(?::text), ?::numeric,\n"
     " ?::numeric, ?::numeric, ?::numeric FROM T",
     {"@company", "@company", "@user", "@user", "@uid", "@noinsert", "@noupdate", "@nodelete"}, {}},
    {"session values among parameters on SQLite", SQ,
     "INSERT INTO KAVRO.LOG_KAVRO (USUARIO, DATA, FORM) values (USER, :FORM, KAVRO.PKG_KAVRO.GET_EMPRESA)",
     "INSERT INTO kavro__log_kavro (USUARIO, DATA, FORM) values (?, ?, ?)", {"@user", "FORM", "@company"}, {}},
    {"a quoted alias after USER stays", SQ, R"(select user "USER" from dual)", R"(select ? "USER" )",
     {"@user"}, {}},
    {"USER and UID only as bare words", SQ, R"(SELECT T.USER, USER_ID, "USER", UID_X, X AS USER FROM T)",
     R"(SELECT T.USER, USER_ID, "USER", UID_X, X AS USER FROM T)", {}, {}},

    {"schemas flattened on SQLite", SQ,
     "SELECT N.VALOR FROM KAVRO_MAT.NOTA_ENTRADA N, kavro.dual D, Kavro_Fin.Titulo_Pagar\n"
     " WHERE KAVRO_MAT.NOTA_ENTRADA.SEQ = 1 AND KAVRO_RH.X.* IS NULL",
     "SELECT N.VALOR FROM kavro_mat__nota_entrada N, kavro__dual D, kavro_fin__titulo_pagar\n"
     " WHERE kavro_mat__nota_entrada.SEQ = 1 AND kavro_rh__x.* IS NULL", {}, {}},
    {"schemas kept on PostgreSQL", PG, "SELECT * FROM KAVRO_MAT.NOTA_ENTRADA WHERE KAVRO_MAT.NOTA_ENTRADA.SEQ = 1",
     "SELECT * FROM kavro_mat.nota_entrada WHERE kavro_mat.nota_entrada.SEQ = 1", {}, {}},
    {"other and quoted schemas untouched", SQ, R"(SELECT * FROM OUTRO.T, "KAVRO_MAT".T, KAVROX.T)",
     R"(SELECT * FROM OUTRO.T, "KAVRO_MAT".T, KAVROX.T)", {}, {}},

    {"SYSDATE on SQLite", SQ, R"(SELECT SYSDATE "Data" FROM DUAL)",
     R"(SELECT replace(datetime('now','localtime'),' 00:00:00','') "Data" )", {}, {}},
    {"SYSDATE on PostgreSQL", PG, "UPDATE T SET D = sysdate, E = T.SYSDATE", "UPDATE T SET D = LOCALTIMESTAMP(0), E = T.SYSDATE",
     {}, {}},
    {"TRUNC(SYSDATE) on SQLite", SQ, "SELECT * FROM T WHERE D = TRUNC( SYSDATE )",
     "SELECT * FROM T WHERE D = date('now','localtime')", {}, {}},
    {"TRUNC(SYSDATE) on PostgreSQL", PG, "SELECT * FROM T WHERE D = trunc (sysdate)",
     "SELECT * FROM T WHERE D = CURRENT_DATE", {}, {}},
    {"FROM DUAL dropped", SQ, "select 1 from dual union select 2 from Dual",
     "select 1  union select 2 ", {}, {}},
    {"FROM DUAL in a subquery, comment kept", SQ, "SELECT (SELECT 1 FROM /*x*/ DUAL) FROM T",
     "SELECT (SELECT 1 /*x*/) FROM T", {}, {}},
    {"NVL", SQ, "SELECT NVL(A, 0), nvl (B,0), T.NVL FROM T", "SELECT COALESCE(A, 0), COALESCE (B,0), T.NVL FROM T",
     {}, {}},
    {"DELETE without FROM", SQ, "DELETE KAVRO_MAT.T WHERE A = :A", "DELETE FROM kavro_mat__t WHERE A = ?", {"A"}, {}},
    {"DELETE after a comment", SQ, "/*PRG #1*/ delete t", "/*PRG #1*/ delete FROM t", {}, {}},
    {"DELETE FROM and ON DELETE untouched", SQ, "DELETE FROM T WHERE X IN (SELECT A FROM R ON DELETE)",
     "DELETE FROM T WHERE X IN (SELECT A FROM R ON DELETE)", {}, {}},

    {"text comparison of any column on PostgreSQL", PG,
     "SELECT * FROM T N WHERE UPPER(N.NOME) LIKE UPPER(:S) AND CODIGO LIKE :S AND (T.X NOT LIKE 'a%')"
     " AND A || B LIKE 'x' AND LOWER( D ) = 'y' AND CASE WHEN 1 = 1 THEN 'a' END LIKE 'a'",
     "SELECT * FROM T N WHERE UPPER((N.NOME)::text) LIKE UPPER((?::text)::text) AND (CODIGO)::text LIKE ?::text"
     " AND ((T.X)::text NOT LIKE 'a%') AND A || B LIKE 'x' AND LOWER(( D )::text) = 'y'"
     " AND CASE WHEN 1 = 1 THEN 'a' END LIKE 'a'",
     {"S", "S"}, {}},
    {"LIKE and UPPER as written on SQLite", SQ, "SELECT * FROM T WHERE UPPER(N) LIKE :S AND C LIKE 'a'",
     "SELECT * FROM T WHERE UPPER(N) LIKE ? AND C LIKE 'a'", {"S"}, {}},
    {"refused words inside literals, identifiers and comments", SQ,
     R"(SELECT 'DECODE(x) ROWNUM', "ROWNUM" /* CONNECT BY (+) */ FROM T)",
     R"(SELECT 'DECODE(x) ROWNUM', "ROWNUM" /* CONNECT BY (+) */ FROM T)", {}, {}},

    {"a ';' that ends the statement is dropped", SQ, "SELECT 1 AS V FROM DUAL; -- fim\n/* nada */ ",
     "SELECT 1 AS V  -- fim\n/* nada */ ", {}, {}},
    {"NVL with '' is NVL with NULL", PG, "SELECT NVL(VALOR, ''), NVL('', A), NVL(B, ' '), NVL(C, '''') FROM T",
     "SELECT COALESCE(VALOR, NULL), COALESCE(NULL, A), COALESCE(B, ' '), COALESCE(C, '''') FROM T", {}, {}},
    {"'' outside NVL stays", SQ, "SELECT NVL(A, F('')), '' FROM T WHERE B = ''",
     "SELECT COALESCE(A, F('')), '' FROM T WHERE B = ''", {}, {}},
    {"a table alias spelled like a schema", SQ,
     "SELECT KAVRO.ID_CONFIG FROM KAVRO.CONFIG_KAVRO KAVRO WHERE KAVRO.ID_CONFIG = 1",
     "SELECT KAVRO.ID_CONFIG FROM kavro__config_kavro KAVRO WHERE KAVRO.ID_CONFIG = 1", {}, {}},
    {"an alias spelled like a schema, tables of the FROM list still named", SQ,
     "SELECT KAVRO_MAT.X FROM KAVRO.CONFIG_KAVRO AS KAVRO_MAT, KAVRO_MAT.NOTA N JOIN KAVRO_MAT.ITEM I ON\n"
     " I.SEQ = KAVRO_MAT.SEQ WHERE KAVRO_MAT.NOTA.SEQ = 1",
     "SELECT KAVRO_MAT.X FROM kavro__config_kavro AS KAVRO_MAT, kavro_mat__nota N JOIN kavro_mat__item I ON\n"
     " I.SEQ = KAVRO_MAT.SEQ WHERE kavro_mat__nota.SEQ = 1", {}, {}},
    {"blanks around the dot of a schema", SQ,
     "SELECT * FROM KAVRO_MAT . NOTA_ENTRADA WHERE KAVRO_MAT .NOTA_ENTRADA. SEQ = 1",
     "SELECT * FROM kavro_mat__nota_entrada WHERE kavro_mat__nota_entrada.SEQ = 1", {}, {}},
    {"blanks around the dot on PostgreSQL", PG, "DELETE KAVRO_MAT\n  .  NOTA_ENTRADA",
     "DELETE FROM kavro_mat.nota_entrada", {}, {}},

    {"HEXTORAW on SQLite", SQ, "INSERT INTO T (B) VALUES (HEXTORAW('504B0a'))", "INSERT INTO T (B) VALUES (X'504B0a')",
     {}, {}},
    {"HEXTORAW on PostgreSQL", PG, "INSERT INTO T (B) VALUES (hextoraw ( '504B' ))",
     "INSERT INTO T (B) VALUES (decode('504B', 'hex'))", {}, {}},
    {"HEXTORAW of an odd count of digits", SQ, "SELECT HEXTORAW('ABC') FROM T", {}, {}, refused + "HEXTORAW"},
    {"HEXTORAW of what is no hex", PG, "SELECT HEXTORAW('5G') FROM T", {}, {}, refused + "HEXTORAW"},
    {"HEXTORAW of a parameter", SQ, "SELECT HEXTORAW(:B) FROM T", {}, {}, refused + "HEXTORAW"},

    {"LISTAGG on PostgreSQL", PG,
     "SELECT LISTAGG(DISTINCT R.NOME, ',') WITHIN GROUP (ORDER BY R.NOME), listagg ( T.A || :S , '; ' ) within group ( order by T.B DESC ) FROM T",
     "SELECT STRING_AGG(DISTINCT R.NOME, ',' ORDER BY R.NOME), STRING_AGG(T.A || ?::text, '; ' ORDER BY T.B DESC) FROM T",
     {"S"}, {}},
    {"LISTAGG on SQLite: no order", SQ,
     "SELECT LISTAGG(DISTINCT R.NOME, ',') WITHIN GROUP (ORDER BY R.NOME), LISTAGG(NVL(A, ''), ' / ') FROM KAVRO.T",
     "SELECT GROUP_CONCAT(DISTINCT R.NOME), GROUP_CONCAT(COALESCE(A, NULL), ' / ') FROM kavro__t", {}, {}},
    {"LISTAGG DISTINCT with another separator", PG, "SELECT LISTAGG(DISTINCT A, ';') WITHIN GROUP (ORDER BY A) FROM T",
     {}, {}, refused + "LISTAGG(DISTINCT ...) com separador diferente de ','"},
    {"LISTAGG without a separator", SQ, "SELECT LISTAGG(A) FROM T", {}, {}, refused + "LISTAGG sem um texto como separador"},
    {"LISTAGG of a separator that is no text", PG, "SELECT LISTAGG(A, :S) FROM T", {}, {},
     refused + "LISTAGG sem um texto como separador"},
    {"LISTAGG WITHIN GROUP without an order", SQ, "SELECT LISTAGG(A, ',') WITHIN GROUP (A) FROM T", {}, {},
     refused + "LISTAGG ... WITHIN GROUP"},
    {"DIAS_ENTRE on PostgreSQL", PG, "SELECT DIAS_ENTRE(O.PREVISAO, TRUNC(SYSDATE)), dias_entre(:D, F(X, Y)) FROM T",
     "SELECT (CAST(CURRENT_DATE AS DATE) - CAST(O.PREVISAO AS DATE)), (CAST(F(X, Y) AS DATE) - CAST(?::date AS DATE)) FROM T",
     {"D"}, {}},
    {"DIAS_ENTRE on SQLite, the slots in the written order", SQ, "SELECT DIAS_ENTRE(:DE, :ATE), T.DIAS_ENTRE FROM T",
     "SELECT CAST(JULIANDAY(DATE(?)) - JULIANDAY(DATE(?)) AS INTEGER), T.DIAS_ENTRE FROM T", {"ATE", "DE"}, {}},
    {"DIAS_ENTRE of one argument", SQ, "SELECT DIAS_ENTRE(D) FROM T", {}, {}, refused + "DIAS_ENTRE"},
    {"DIAS_ENTRE of an empty argument", PG, "SELECT DIAS_ENTRE(D, ) FROM T", {}, {}, refused + "DIAS_ENTRE"},
    {"GREATEST and LEAST on SQLite", SQ, "SELECT GREATEST(A, 0), least(B, C, 1), MAX(A) FROM T",
     "SELECT MAX(A, 0), MIN(B, C, 1), MAX(A) FROM T", {}, {}},
    {"GREATEST and LEAST on PostgreSQL", PG, "SELECT GREATEST(A, 0), LEAST(B, (C), 1) FROM T",
     "SELECT GREATEST(A, 0), LEAST(B, (C), 1) FROM T", {}, {}},
    {"GREATEST of one argument", SQ, "SELECT GREATEST(A) FROM T", {}, {}, refused + "GREATEST"},
    {"stacked statements", PG, "SELECT 1 AS V FROM DUAL; DELETE FROM KAVRO.DUAL", {}, {},
     refused + "mais de uma instrução no mesmo texto (';' seguido de outra instrução)"},
    {"stacked statements after a comment", SQ, "UPDATE T SET A = 1 ; /* x */ DROP TABLE T", {}, {},
     refused + "mais de uma instrução no mesmo texto (';' seguido de outra instrução)"},
    {"an empty statement before another", SQ, "; SELECT 1", {}, {},
     refused + "mais de uma instrução no mesmo texto (';' seguido de outra instrução)"},
    {"outer join", SQ, "SELECT * FROM A, B WHERE A.X = B.X (+)", {}, {}, refused + "(+)"},
    {"rownum", SQ, "SELECT * FROM T WHERE ROWNUM <= 1", {}, {}, refused + "ROWNUM"},
    {"decode", PG, "SELECT DECODE(A, 1, 'S', 'N') FROM T", {}, {}, refused + "DECODE"},
    {"connect by", SQ, "SELECT A FROM T START WITH A = 1 CONNECT BY PRIOR A = B", {}, {}, refused + "CONNECT BY"},
    {"merge", SQ, "MERGE INTO T USING S ON (T.A = S.A)", {}, {}, refused + "MERGE"},
    {"nextval", SQ, "SELECT KAVRO_MAT.SQ_NOTA_ENTRADA.NEXTVAL FROM DUAL", {}, {}, refused + ".NEXTVAL"},
    {"currval", PG, "SELECT SQ_X.currval FROM DUAL", {}, {}, refused + ".CURRVAL"},
    {"anonymous block", SQ, "BEGIN KAVRO_MAT.PKG_NOTA.X(:A); END;", {}, {}, refused + "BEGIN ... END"},
    {"declare block", SQ, "DECLARE X NUMBER; BEGIN NULL; END;", {}, {}, refused + "DECLARE"},
    {"to_char", SQ, "SELECT TO_CHAR(SYSDATE, 'YY') FROM DUAL", {}, {}, refused + "TO_CHAR"},
    {"to_date", SQ, "SELECT * FROM T WHERE D = to_date(:D, 'DD/MM/YYYY')", {}, {}, refused + "TO_DATE"},
    {"to_number", SQ, "SELECT TO_NUMBER(A) FROM T", {}, {}, refused + "TO_NUMBER"},
    {"add_months", SQ, "SELECT ADD_MONTHS(D, 1) FROM T", {}, {}, refused + "ADD_MONTHS"},
    {"nvl2", SQ, "SELECT NVL2(A, 1, 0) FROM T", {}, {}, refused + "NVL2"},
    {"minus", SQ, "SELECT A FROM T MINUS SELECT A FROM R", {}, {}, refused + "MINUS"},
    {"package call", SQ, "SELECT kavro_fis.pkg_cte.cancelar_cte(:id,sysdate,'G') FROM DUAL", {}, {},
     refused + "KAVRO_FIS.PKG_CTE.CANCELAR_CTE"},
    {"package value other than the session's", PG, "SELECT KAVRO.PKG_KAVRO.GET_IDIOMA FROM DUAL", {}, {},
     refused + "KAVRO.PKG_KAVRO.GET_IDIOMA"},
    {"trunc of anything but SYSDATE", SQ, "SELECT * FROM T WHERE TRUNC(D) = :D", {}, {}, refused + "TRUNC"},
    {"date arithmetic", SQ, "SELECT * FROM T WHERE D > SYSDATE - 1", {}, {},
     refused + "aritmética de datas com SYSDATE"},
    {"FROM DUAL with a WHERE", SQ, "SELECT 1 FROM DUAL WHERE 1 = 1", {}, {}, refused + "FROM DUAL WHERE"},
    {"positional placeholder in the text", SQ, "SELECT * FROM T WHERE A = ?", {}, {}, refused + "?"},
    {"alternative quoting", SQ, "SELECT q'[it's]' FROM DUAL", {}, {}, refused + "q'...'"},
};

TEST(SqlTranslator, TranslatesTheCases)
{
    for (const Case& c : cases) {
        // Adds the case's description to its failures, which would otherwise all point at the same
        // lines of this loop.
        SCOPED_TRACE(c.what);
        if (!c.error.isEmpty()) {
            // A refusal must come as SqlTranslationError with exactly the expected message. Any
            // other exception is not caught here and ends the whole test, while a statement that
            // translates after all is reported by ADD_FAILURE and the loop goes on to the next
            // case.
            try {
                translateSql(c.sql, c.backend, typeByName);
                ADD_FAILURE() << "no error for: " << c.sql.toStdString();
            } catch (const kavro::SqlTranslationError& e) {
                EXPECT_EQ(e.message().toStdString(), c.error.toStdString());
            }
            continue;
        }
        const TranslatedSql t = translateSql(c.sql, c.backend, typeByName);
        EXPECT_EQ(t.text.toStdString(), c.expected.toStdString());
        QStringList bound;
        // Both the number and the order of the slots matter, since the values are later bound by
        // position alone: two slots swapped would put each value in the other's place without any
        // error from the translation.
        for (const ParameterSlot& s : t.bindings)
            bound << slotText(s);
        // The lists are compared as one text, so a failure prints both of them whole. This works
        // because no slot name holds a comma.
        EXPECT_EQ(bound.join(',').toStdString(), c.bound.join(',').toStdString());
    }
}

TEST(SqlTranslator, ParameterNamesOnceInOrderOfAppearance)
{
    // Names are matched without regard to case and keep their first spelling, so :ALFA and :B add
    // nothing after :Alfa and :b. The colons in the literal, the quoted name and both comments are
    // skipped; the line break ends the second comment, which is why :1 counts. A::date is a cast,
    // and USER and GET_EMPRESA are session values rather than parameters. What remains is Alfa, b,
    // 1 and b_2.
    const QString sql = "SELECT :Alfa, :b, :ALFA, ':X', \"Y:\" /* :C */ -- :D\n, :1, A::date, :B, USER, "
                        "KAVRO.PKG_KAVRO.GET_EMPRESA FROM T WHERE X = :b_2";
    EXPECT_EQ(parameterNames(sql), QStringList({"Alfa", "b", "1", "b_2"}));
    EXPECT_TRUE(parameterNames("SELECT 1 FROM DUAL").isEmpty());
}

TEST(SqlTranslator, PhysicalNames)
{
    // Both forms are lower case. SQLite gets the schema folded into the table's own name with two
    // underscores, while PostgreSQL keeps a real schema and a dot.
    EXPECT_EQ(physicalName("KAVRO_MAT", "NOTA_ENTRADA", SQ), "kavro_mat__nota_entrada");
    EXPECT_EQ(physicalName("KAVRO_MAT", "NOTA_ENTRADA", PG), "kavro_mat.nota_entrada");
    // The count is fixed here, so a schema added to or taken from the list needs this number
    // changed with it.
    EXPECT_EQ(knownSchemas().size(), 15);
    EXPECT_TRUE(knownSchemas().contains("KAVRO_COOP"));
}

// ---- statements run on a real connection ----

struct Bound {
    // Stays Unknown for a parameter the test did not supply. Looking up a missing name in Values
    // gives a default Bound, so a misspelt key or one in lower case does not fail by itself: its
    // slot is bound as NULL without a cast.
    FieldType type = FieldType::Unknown;
    QVariant value;
};
using Values = QHash<QString, Bound>;  // by upper-case name

const QString sessionUser = "KAVRO_TESTE";
// The refusal flags go 1, 0, 1, so an update flag exchanged with either of its neighbours shows in
// the results. User id and company differ from each other and from the flags for the same effect.
constexpr double sessionUserId = 42, sessionCompany = 3, sessionNoInsert = 1, sessionNoUpdate = 0,
                 sessionNoDelete = 1;

// Stands in for the session when statements run on a bare connection. None falls through to a null
// QVariant, but run() does not ask for it, because it takes the value of such a slot from the
// test's own parameters.
QVariant sessionValueOf(SessionValue v)
{
    switch (v) {
    case SessionValue::Company: return sessionCompany;
    case SessionValue::UserName: return sessionUser;
    case SessionValue::UserId: return sessionUserId;
    case SessionValue::NoInsert: return sessionNoInsert;
    case SessionValue::NoUpdate: return sessionNoUpdate;
    case SessionValue::NoDelete: return sessionNoDelete;
    case SessionValue::None: break;
    }
    return {};
}

// Translates, binds by position and runs; throws (failing the test) with the driver's text.
QSqlQuery run(QSqlDatabase& db, Backend backend, const QString& sql, const Values& values = {})
{
    // The callback gives the translator each parameter's type, which on PostgreSQL becomes a cast
    // such as ?::date. Names are upper-cased here and again at binding, so that the type and the
    // value come from the same entry.
    const TranslatedSql t =
        translateSql(sql, backend, [&](const QString& name) { return values.value(name.toUpper()).type; });
    QSqlQuery q(db);
    // Asks the driver for numeric columns as doubles, which the checks on amounts and flags read.
    // It is set before the query is executed because Qt does not apply it to a query that is
    // already active.
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!q.prepare(t.text))
        throw std::runtime_error((q.lastError().text() + " in " + t.text).toStdString());
    // The slots are walked in the order of the placeholders and each gets one value, so a name
    // used twice is bound twice. Session slots take the fixed session values, the others the
    // test's own. Skipping a slot would shift every value after it.
    for (const ParameterSlot& s : t.bindings)
        q.addBindValue(s.session != SessionValue::None ? sessionValueOf(s.session)
                                                       : values.value(s.name.toUpper()).value);
    if (!q.exec())
        throw std::runtime_error((q.lastError().text() + " in " + t.text).toStdString());
    // The query is returned executed but not yet moved to a row: rows() can read it from the
    // start, and a DELETE can be asked for its count of affected rows.
    return q;
}

// Copies the results out, so the query can be a temporary that dies at the end of the calling
// expression. No rows give an empty vector, which is why the callers assert the size before they
// index into it.
std::vector<QVariantList> rows(QSqlQuery&& q)
{
    std::vector<QVariantList> out;
    while (q.next()) {
        QVariantList r;
        for (int i = 0; i < q.record().count(); ++i)
            r << q.value(i);
        out.push_back(r);
    }
    return out;
}

// The same statements on each backend: the DDL differs, the system's SQL does not.
void exerciseStatements(QSqlDatabase& db, Backend backend)
{
    // The DDL goes to the driver without translation, so it needs the physical name:
    // kavro_mat__zz_tradutor_teste on SQLite, kavro_mat.zz_tradutor_teste on PostgreSQL. The
    // statements after it use the schema name and must arrive at this same table.
    const QString table = physicalName("KAVRO_MAT", "ZZ_TRADUTOR_TESTE", backend);
    // SQLite keeps the dates as text in year-month-day order, which compares correctly as text. On
    // PostgreSQL the columns have real types, so there the casts of the translation are put to
    // use, for instance when a numeric column meets LIKE.
    const QString ddl = backend == Backend::SQLite
                            ? "CREATE TABLE %1 (SEQ INTEGER, NOME TEXT, VALOR NUMERIC, DATA TEXT, CRIADO TEXT,"
                              " USUARIO TEXT, EMPRESA NUMERIC, OBS TEXT)"
                            : "CREATE TABLE %1 (seq bigint, nome text, valor numeric(15,2), data date,"
                              " criado timestamp(0), usuario text, empresa numeric(5), obs text)";
    QSqlQuery ddlQuery(db);
    // A fatal assertion leaves this function only, so the calling test still goes on to close its
    // connection and, on PostgreSQL, to roll back.
    ASSERT_TRUE(ddlQuery.exec(ddl.arg(table))) << ddlQuery.lastError().text().toStdString();

    // The comments and the literal hold colons, question marks and apostrophes that must not count
    // as placeholders or open a text. Exactly six slots are to be bound: SEQ, NOME, VALOR, DATA,
    // the user and the company. SYSDATE becomes an expression and takes none. One placeholder too
    // many or too few would make the driver refuse the statement or misplace the values.
    const QString insert = "INSERT /*PRG #4043*/ INTO KAVRO_MAT.ZZ_TRADUTOR_TESTE\n"
                           "  (SEQ, NOME, VALOR, DATA, CRIADO, USUARIO, EMPRESA, OBS)\n"
                           "VALUES (:SEQ /* chave: a sequência? it's */, :NOME, :VALOR, :DATA, SYSDATE, USER,\n"
                           "        KAVRO.PKG_KAVRO.GET_EMPRESA, '12:30 \"d'' água\" ?') -- fim: ok?";
    struct Row { qlonglong seq; QVariant nome; double valor; QString data; };
    // The later checks depend on these two rows: row 7 has a name, an amount that starts with 12
    // and the earlier date; row 8 has a null name, an amount that does not match and the date one
    // day later.
    for (const Row& r : {Row{7, "Boi gordo", 12.5, "2024-03-01"}, Row{8, QVariant(), 30, "2024-03-02"}}) {
        run(db, backend, insert,
            {{"SEQ", {FieldType::Integer, r.seq}}, {"NOME", {FieldType::String, r.nome}},
             {"VALOR", {FieldType::Float, r.valor}}, {"DATA", {FieldType::Date, r.data}}});
    }

    // A name bound twice and ":p IS NULL"; the literal comes back as written.
    auto byName = [&](const QVariant& nome) {
        // A null NOME makes the first condition true and brings both rows; a name brings only its
        // own. NOME takes two slots, both filled from the one entry. The text cast matters on
        // PostgreSQL, which cannot work out the type of a bare placeholder in "? IS NULL". Sorting
        // by SEQ puts row 7 at index 0 and row 8 at index 1.
        return rows(run(db, backend,
                        "SELECT SEQ, NVL(NOME, '-'), OBS, USUARIO, EMPRESA FROM KAVRO_MAT.ZZ_TRADUTOR_TESTE\n"
                        " /* Clausula WHERE */ WHERE (:NOME IS NULL OR NOME = :NOME) AND OBS LIKE '12:30%'\n"
                        " /* Clausula ORDER BY */ ORDER BY SEQ",
                        {{"NOME", {FieldType::String, nome}}}));
    };
    const auto all = byName(QVariant());
    ASSERT_EQ(all.size(), 2u);
    // The null name of row 8, replaced through NVL.
    EXPECT_EQ(all[1][1].toString(), "-");
    // The doubled apostrophe of the literal is stored as one; its colon, double quotes and
    // question mark come back untouched.
    EXPECT_EQ(all[0][2].toString(), "12:30 \"d' água\" ?");
    EXPECT_EQ(all[0][3].toString(), sessionUser);
    EXPECT_DOUBLE_EQ(all[0][4].toDouble(), sessionCompany);
    const auto one = byName("Boi gordo");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0][0].toLongLong(), 7);

    // LIKE and UPPER over a number column compare its text.
    const auto like = rows(run(db, backend,
                               "SELECT SEQ FROM KAVRO_MAT.ZZ_TRADUTOR_TESTE WHERE VALOR LIKE :PADRAO"
                               " AND UPPER(SEQ) = '7'",
                               {{"PADRAO", {FieldType::String, "12%"}}}));
    // 12.5 reads as '12.50' from PostgreSQL's numeric(15,2) and as '12.5' from SQLite. Both match
    // '12%', while 30 does not. UPPER(SEQ) works on the text of the integer in the same way.
    ASSERT_EQ(like.size(), 1u);
    EXPECT_EQ(like[0][0].toLongLong(), 7);

    // Dates by bound type; SYSDATE and TRUNC(SYSDATE) of the same instant.
    const auto dated = rows(run(db, backend,
                                "SELECT COUNT(*) FROM KAVRO_MAT.ZZ_TRADUTOR_TESTE WHERE DATA >= :DESDE"
                                " AND CRIADO <= SYSDATE",
                                {{"DESDE", {FieldType::Date, "2024-03-02"}}}));
    ASSERT_EQ(dated.size(), 1u);
    // Only row 8 is dated 2024-03-02 or later. Its CRIADO came from an earlier SYSDATE, so it
    // cannot be after this one. That holds for SQLite's texts at midnight too, as a day alone
    // sorts before the same day with a time.
    EXPECT_EQ(dated[0][0].toInt(), 1);
    const auto now = rows(run(db, backend, R"(SELECT SYSDATE "Data", TRUNC(SYSDATE) HOJE FROM DUAL)"));
    ASSERT_EQ(now.size(), 1u);
    // SQLite writes the day alone at midnight
    const QString sysdateText = now[0][0].toString();
    // PostgreSQL returns a date-time and SQLite a text. A text of 10 characters is the midnight
    // form, the day with its zero time removed, and is read as the start of that day; a longer one
    // must have the full date and time.
    const QDateTime stamp = now[0][0].typeId() != QMetaType::QString ? now[0][0].toDateTime()
                            : sysdateText.size() == 10 ? QDate::fromString(sysdateText, "yyyy-MM-dd").startOfDay()
                                                       : QDateTime::fromString(sysdateText, "yyyy-MM-dd HH:mm:ss");
    const QDate today = now[0][1].typeId() == QMetaType::QString ? QDate::fromString(now[0][1].toString(), "yyyy-MM-dd")
                                                                 : now[0][1].toDate();
    // Checked on its own because two dates that both failed to parse would compare equal in the
    // next check.
    EXPECT_TRUE(stamp.isValid());
    // Both values come from one statement; two separate queries could fall on either side of
    // midnight.
    EXPECT_EQ(stamp.date(), today);

    // Session values and typed select-list parameters.
    const auto session = rows(run(db, backend,
                                  "select user \"USER\", uid, kavro.pkg_kavro.get_NO_INSERT, "
                                  "NVL(kavro.pkg_kavro.get_NO_UPDATE,0), kavro.pkg_kavro.get_NO_DELETE(), "
                                  ":TEXTO || 'x', :NUMERO + 1 from dual",
                                  {{"TEXTO", {FieldType::String, "a:b"}}, {"NUMERO", {FieldType::Float, 1.5}}}));
    ASSERT_EQ(session.size(), 1u);
    EXPECT_EQ(session[0][0].toString(), sessionUser);
    EXPECT_DOUBLE_EQ(session[0][1].toDouble(), sessionUserId);
    EXPECT_DOUBLE_EQ(session[0][2].toDouble(), sessionNoInsert);
    EXPECT_DOUBLE_EQ(session[0][3].toDouble(), sessionNoUpdate);
    EXPECT_DOUBLE_EQ(session[0][4].toDouble(), sessionNoDelete);
    // The colon inside a bound value is plain data: only the text of the statement is searched for
    // parameters, so "a:b" arrives whole.
    EXPECT_EQ(session[0][5].toString(), "a:bx");
    // The float parameter is cast to numeric on PostgreSQL, which keeps its fraction: 1.5 + 1
    // gives 2.5.
    EXPECT_DOUBLE_EQ(session[0][6].toDouble(), 2.5);

    // The texts of a group, the days between two dates, the greater of two values.
    const auto agregados = rows(run(db, backend,
                                    "SELECT LISTAGG(DISTINCT USUARIO, ',') WITHIN GROUP (ORDER BY USUARIO),"
                                    " LISTAGG(NVL(NOME, 'sem nome'), ';') WITHIN GROUP (ORDER BY SEQ),"
                                    " MAX(DIAS_ENTRE(DATA, :ATE)), MIN(GREATEST(DIAS_ENTRE(:ATE, DATA), -3)),"
                                    " MAX(DIAS_ENTRE(CRIADO, TRUNC(SYSDATE)))"
                                    " FROM KAVRO_MAT.ZZ_TRADUTOR_TESTE",
                                    {{"ATE", {FieldType::Date, "2024-03-05"}}}));
    ASSERT_EQ(agregados.size(), 1u);
    EXPECT_EQ(agregados[0][0].toString(), sessionUser) << "once for both rows";
    // The SQLite translation drops the order of LISTAGG, so the names may come either way round.
    // They are split and sorted to hold on both backends.
    QStringList nomes = agregados[0][1].toString().split(';');
    nomes.sort();
    EXPECT_EQ(nomes, QStringList({"Boi gordo", "sem nome"}));
    // From 2024-03-01 to 2024-03-05 is 4 days and from 2024-03-02 it is 3; MAX keeps the 4. The
    // result is positive when the second argument is the later date.
    EXPECT_EQ(agregados[0][2].toInt(), 4);
    // With the arguments exchanged the rows give -4 and -3. GREATEST with -3 lifts the first, so
    // the minimum is -3; without it the minimum would be -4.
    EXPECT_EQ(agregados[0][3].toInt(), -3) << "-4 raised to -3";
    // CRIADO carries a time of day, which must be cut off before the days are counted.
    EXPECT_EQ(agregados[0][4].toInt(), 0) << "written today";

    // DELETE without FROM.
    QSqlQuery del = run(db, backend, "DELETE KAVRO_MAT.ZZ_TRADUTOR_TESTE WHERE SEQ = :SEQ",
                        {{"SEQ", {FieldType::Integer, 8}}});
    EXPECT_EQ(del.numRowsAffected(), 1);
}

TEST(SqlTranslator, RunsOnSQLite)
{
    // Qt keeps connections in a registry shared by the whole process, so a fresh unique name
    // avoids replacing one that is already there.
    const QString name = "translator-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        // The handle lives in its own block because removeDatabase must run after every
        // QSqlDatabase and query on the connection is gone; otherwise Qt warns that the connection
        // is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        // The database exists only as long as this connection, so there is no file to remove and
        // each run starts empty.
        db.setDatabaseName(":memory:");
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        exerciseStatements(db, SQ);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

TEST(SqlTranslator, RunsOnPostgreSQL)
{
    const QString url = qEnvironmentVariable("KAVRO_TEST_DB");
    if (url.isEmpty())
        GTEST_SKIP() << "KAVRO_TEST_DB not set";
    const QUrl u(url);
    const QString name = "translator-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", name);
        db.setHostName(u.host());
        // The port of the URL, or PostgreSQL's usual 5432 when it names none.
        db.setPort(u.port(5432));
        db.setUserName(u.userName());
        db.setPassword(u.password());
        // The path of a URL begins with a slash, which is no part of the database's name: "/teste"
        // gives "teste".
        db.setDatabaseName(u.path().mid(1));
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        // Everything inside one transaction that is rolled back: the server keeps no trace.
        ASSERT_TRUE(db.transaction());
        QSqlQuery schema(db);
        // The server may already have the schema. If it is created here it goes with the rollback,
        // as PostgreSQL undoes CREATE SCHEMA and CREATE TABLE like any other change.
        ASSERT_TRUE(schema.exec("CREATE SCHEMA IF NOT EXISTS kavro_mat")) << schema.lastError().text().toStdString();
        exerciseStatements(db, PG);
        // Also reached after a failed assertion in exerciseStatements(), which returns to this
        // point. It removes the test table, so the next run can create it again.
        db.rollback();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace
