#pragma once
// Turns the system's SQL text (written for Oracle) into the text each backend accepts.
//
// Aware of quotes and comments: string literals, quoted identifiers and comments are never rewritten,
// except that "?", "'", '"', "`" and ":" inside comments are neutralised (the comment itself stays),
// since the Qt drivers take them for placeholders or quotes; a "/*" inside a block comment is
// neutralised too, since PostgreSQL nests block comments.
//
// What it does:
//  - named parameters ":NAME" (also ":1") become positional "?" (a name used twice gives two slots);
//    "::" is a cast, not a parameter; on PostgreSQL each slot is cast by its bound type ("?::numeric",
//    "?::text", ...; none for an unknown type);
//  - the session values KAVRO.PKG_KAVRO.GET_EMPRESA, USER, UID and kavro.pkg_kavro.get_NO_INSERT /
//    get_NO_UPDATE / get_NO_DELETE (any case, optional "()") become hidden slots bound from the
//    session context (cast "::numeric", USER "::text", on PostgreSQL);
//  - a session view (a view of the schema whose SELECT reads a session value, registerSessionView)
//    is replaced by its translated SELECT in parentheses, under the view's own name as alias when
//    the statement gives none ("FROM KAVRO.EMPRESAS_PERMITIDAS" -> "FROM (SELECT ...) empresas_permitidas");
//  - schema-qualified names of the system's schemas (KAVRO, KAVRO_MAT, ...) are flattened on SQLite
//    ("KAVRO_MAT.NOTA_ENTRADA" -> "kavro_mat__nota_entrada", "SCHEMA.TABLE.COLUMN" ->
//    "schema__table.COLUMN", blanks around the dots allowed); lower-cased and kept on PostgreSQL;
//    a table alias spelled like a schema ("FROM KAVRO.CONFIG_KAVRO KAVRO") makes "KAVRO.X" that
//    table's column wherever no table is named;
//  - SYSDATE -> the server's local date and time, TRUNC(SYSDATE) -> its date; "FROM DUAL" dropped;
//    NVL -> COALESCE, an argument '' becoming NULL (Oracle's '' is NULL); "DELETE table" ->
//    "DELETE FROM table"; HEXTORAW('<hex>') -> the backend's binary literal of those bytes
//    (X'...', decode(..., 'hex'));
//  - LISTAGG([DISTINCT] x, 'separator') [WITHIN GROUP (ORDER BY ...)], of a text x -> STRING_AGG with
//    the order on PostgreSQL, GROUP_CONCAT on SQLite, whose texts come in no set order (its DISTINCT
//    takes only ',' as separator, so LISTAGG(DISTINCT ...) of another is refused on both);
//  - DIAS_ENTRE(from, to), ours: the whole days from the day of `from` to the day of `to`, the time
//    of day left out (PostgreSQL subtracts the dates, SQLite the Julian days);
//  - GREATEST and LEAST (two arguments or more) -> SQLite's MAX and MIN of several arguments (a Null
//    argument makes them Null there as in Oracle; PostgreSQL's pass over it);
//  - "/" divides as Oracle does, exactly: "a / b" -> "a * 1.0 / b" (7 / 2 is 3.5 where both backends
//    would truncate two integers to 3);
//  - one statement a text: a ';' followed by anything but blanks and comments is refused, a final
//    one is dropped;
//  - on PostgreSQL, UPPER/LOWER and a LIKE whose left side is a plain column compare the text of
//    their operand ("UPPER((x)::text)", "(col)::text LIKE"), as Oracle does for numbers and dates;
//  - constructs only Oracle accepts and that are not rewritten here raise SqlTranslationError
//    ("Construção SQL não suportada: DECODE"): (+) joins, ROWNUM, DECODE, NVL2, TO_CHAR, TO_DATE,
//    TO_NUMBER, ADD_MONTHS, MONTHS_BETWEEN, LAST_DAY, CONNECT BY, MERGE, MINUS, .NEXTVAL/.CURRVAL,
//    anonymous blocks, other package calls of the system's schemas, TRUNC of anything but SYSDATE,
//    date arithmetic on SYSDATE, "FROM DUAL WHERE", q'...' literals and a "?" in the text.
//
// Runs in time linear in the length of the text.
#include "platform/db/Backend.h"
#include "platform/db/SessionTableStats.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace kavro::db {

enum class SessionValue { None, Company, UserName, UserId, NoInsert, NoUpdate, NoDelete };

struct ParameterSlot {
    QString name;                          // parameter name as written (without ':'); empty for session values
    SessionValue session = SessionValue::None;
};

struct TranslatedSql {
    QString text;                          // sent to the driver, with "?" placeholders
    std::vector<ParameterSlot> bindings;   // one per "?", in order ("slots" is a Qt keyword)
    SessionTableUse sessionTables;         // PostgreSQL: the connection's temporary tables it names
};

// SYSDATE on SQLite: the local date and time as the layer stores a date and time there (the text of
// the day alone at midnight, "yyyy-MM-dd HH:mm:ss" otherwise; see the dataset's binding).
QString sqliteSysdate();

// The system's schemas, upper case.
const QStringList& knownSchemas();

// Flattened (SQLite) or qualified (PostgreSQL) name of a schema object, lower case.
QString physicalName(const QString& schema, const QString& object, Backend backend);

// Marks a table whose rows are private to each connection (a temporary table of the connection).
void registerSessionTable(const QString& schema, const QString& object);

// Registers a view whose SELECT (the system's SQL) reads session values: statements read that SELECT
// in place of the view's name.
void registerSessionView(const QString& schema, const QString& object, const QString& select);

// Names of the named parameters of a statement, in order of first appearance, each once
// (compared without regard to case; the first spelling is kept).
QStringList parameterNames(const QString& sql);

// Translates. `typeOf` gives the bound type of a named parameter (used for PostgreSQL casts);
// a parameter for which `nullLiteral` answers true is written as the literal NULL and takes no slot.
TranslatedSql translateSql(const QString& sql, Backend backend,
                           const std::function<FieldType(const QString&)>& typeOf = {},
                           const std::function<bool(const QString&)>& nullLiteral = {});

} // namespace kavro::db
