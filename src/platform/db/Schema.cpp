/*
 * Keeps a PostgreSQL or SQLite database in step with numbered schema scripts written in one common
 * dialect. splitSqlScript cuts a script into statements, parseSchemaScript turns them into
 * SchemaStatement values, and ddlFor writes those as the backend's own DDL. migrate compares the
 * files with the rows of the bookkeeping table, plans the files not yet recorded and runs each
 * together with its record in one transaction. The same parsed scripts fill the shared Catalog,
 * which answers column types, lengths and precisions without asking the database. Session tables
 * and session views stand apart: the tables are temporary ones of a connection, the views are only
 * registered.
 */
#include "platform/db/Schema.h"

#include "platform/core/Exceptions.h"
#include "platform/db/DatabaseState.h"
#include "platform/db/Query.h"
#include "platform/db/SchemaUniqueIndex.h"
#include "platform/db/Sequences.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/Transaction.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace kavro::db {
namespace {

// Splits at top-level commas (outside parentheses and quotes).
QStringList splitTopLevel(const QString& s)
{
    QStringList parts;
    // The comma in "VALOR NUMBER(10,2)" is met at depth 1 and stays in its part, while the one
    // after the closing parenthesis is met at depth 0 and ends it.
    int depth = 0;
    bool quote = false;
    QString cur;
    for (QChar c : s) {
        // A doubled quote inside a literal flips the flag twice, so the text after it still counts
        // as quoted. Parentheses and commas inside a literal neither change the depth nor split.
        if (c == '\'')
            quote = !quote;
        if (!quote) {
            if (c == '(')
                ++depth;
            else if (c == ')')
                --depth;
            else if (c == ',' && depth == 0) {
                parts << cur.trimmed();
                cur.clear();
                continue;
            }
        }
        cur += c;
    }
    // The last part has no comma after it and is added here. A blank tail adds nothing, so a
    // trailing comma gives no empty part.
    if (!cur.trimmed().isEmpty())
        parts << cur.trimmed();
    return parts;
}

// Shared by parseColumn, which recognises an identity column by this clause, and physicalRest,
// which replaces it. Both must read the same clause, or a column marked identity would keep text
// that SQLite does not accept.
const QRegularExpression& identityClause()
{
    static const QRegularExpression re(R"(\bGENERATED\s+BY\s+DEFAULT\s+AS\s+IDENTITY\b)",
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// The statement from its first word on: the comments written above it dropped.
QString withoutLeadingComments(const QString& s)
{
    int i = 0;
    // Each turn skips spaces and then one comment, so any mix of line and block comments is
    // passed. The first other text ends the loop, and comments after that point are kept.
    for (;;) {
        while (i < s.size() && s[i].isSpace())
            ++i;
        if (s.mid(i, 2) == QLatin1String("--")) {
            while (i < s.size() && s[i] != '\n')
                ++i;
        } else if (s.mid(i, 2) == QLatin1String("/*")) {
            const int end = s.indexOf(QLatin1String("*/"), i + 2);
            // A block comment left open swallows the rest, and the next turn returns an empty
            // string.
            i = end < 0 ? s.size() : end + 2;
        } else {
            return s.mid(i).trimmed();
        }
    }
}

QString stripComments(const QString& s) { return stripSqlComments(s); }
} // namespace

QString stripSqlComments(const QString& s)
{
    QString out;
    bool quote = false;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!quote && c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            while (i < s.size() && s[i] != '\n')
                ++i;
            // The inner loop stops on the line break itself and the outer ++i steps over it, so
            // the break is written here to keep the lines apart.
            out += '\n';
            continue;
        }
        if (!quote && c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            const int end = s.indexOf("*/", i + 2);
            // Stops on the closing slash, which the loop's ++i then passes. With no end mark the
            // index goes to the end of the text and the loop finishes.
            i = end < 0 ? s.size() : end + 1;
            out += ' ';
            continue;
        }
        if (c == '\'')
            quote = !quote;
        out += c;
    }
    return out;
}

namespace {

// Reads one column definition. "PRECO NUMBER(10,2) NOT NULL" gives the name PRECO, the source type
// NUMBER(10,2), a = 10, b = 2 and the rest "NOT NULL". Names and types are raised to upper case,
// which the Catalog's keys and the comparisons below rely on. A definition that does not fit the
// pattern, or a type not listed, throws.
ColumnDef parseColumn(const QString& def)
{
    static const QRegularExpression re(
        R"(^([A-Za-z_][A-Za-z0-9_$#]*)\s+([A-Za-z0-9_]+)\s*(\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\))?\s*(.*)$)",
        QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(def.trimmed());
    if (!m.hasMatch())
        throw Error(QStringLiteral("Definição de coluna inválida: %1").arg(def));
    ColumnDef c;
    c.name = m.captured(1).toUpper();
    const QString t = m.captured(2).toUpper();
    c.sourceType = t + m.captured(3);
    // A group that did not take part in the match is empty and toInt makes it 0, so a plain NUMBER
    // has precision 0 and a plain VARCHAR2 length 0. physicalType reads 0 as no bound.
    const int a = m.captured(4).toInt();
    const int b = m.captured(5).toInt();
    c.rest = m.captured(6).trimmed();
    // Tested before the type list, because an identity NUMBER must become an Integer and not the
    // Float that NUMBER gives otherwise. The early return leaves precision and scale unset.
    if (identityClause().match(c.rest).hasMatch()) {
        if (!(t == "NUMBER" || t == "INTEGER") || !c.rest.contains(QLatin1String("PRIMARY KEY"), Qt::CaseInsensitive))
            throw Error(QStringLiteral("Uma coluna preenchida pelo banco é um número e a chave primária: %1").arg(def));
        c.type = FieldType::Integer;
        c.identity = true;
        return c;
    }
    if (t == "NUMBER" || t == "NUMERIC" || t == "DECIMAL" || t == "FLOAT") {
        c.type = FieldType::Float;
        c.precision = a;
        c.scale = b;
    } else if (t == "INTEGER" || t == "INT" || t == "SMALLINT") {
        c.type = FieldType::Integer;
    } else if (t == "VARCHAR2" || t == "VARCHAR" || t == "CHAR" || t == "NVARCHAR2") {
        c.type = FieldType::String;
        c.length = a;
    } else if (t == "CLOB" || t == "TEXT" || t == "LONG") {
        c.type = FieldType::String;
    } else if (t == "DATE") {
        c.type = FieldType::Date;
    } else if (t == "TIMESTAMP") {
        c.type = FieldType::DateTime;
    } else if (t == "BLOB" || t == "RAW" || t == "LONGRAW") {
        c.type = FieldType::Blob;
    } else {
        throw Error(QStringLiteral("Tipo de coluna desconhecido: %1").arg(def));
    }
    return c;
}

// Gives the column type written into the DDL. The SQLite names are read back by
// Catalog::fromSqliteDeclaredType, so a name changed here must change there too.
QString physicalType(const ColumnDef& c, Backend b)
{
    // SQLite fills a primary key by itself only when its declared type is exactly INTEGER.
    // PostgreSQL gets bigint to leave room for the generated numbers.
    if (c.identity)
        return b == Backend::PostgreSQL ? QStringLiteral("bigint") : QStringLiteral("INTEGER");
    if (b == Backend::PostgreSQL) {
        switch (c.type) {
        case FieldType::Float:
            // NUMBER(10,2) becomes numeric(10,2) and NUMBER(10) becomes numeric(10,0). Without a
            // precision the plain numeric keeps whatever digits it is given.
            if (c.precision > 0)
                return QString("numeric(%1,%2)").arg(c.precision).arg(c.scale);
            return "numeric";
        case FieldType::Integer: return "integer";
        case FieldType::String: return c.length > 0 ? QString("varchar(%1)").arg(c.length) : "text";
        case FieldType::Date: return "date";
        case FieldType::DateTime: return "timestamp(0)";
        case FieldType::Blob: return "bytea";
        default: return "text";
        }
    }
    // SQLite: the declared type carries the column's type and gives the right affinity
    // (REAL for numbers, so that division is not integral; TEXT for dates).
    switch (c.type) {
    case FieldType::Float: return "REAL";
    case FieldType::Integer: return "INTEGER";
    case FieldType::String: return c.length > 0 ? QString("VARCHAR(%1)").arg(c.length) : "TEXT";
    // SQLite gives text affinity to a declared type that contains TEXT. The two different names
    // let a reader of the declared type tell a day from a moment, though both are stored as text.
    case FieldType::Date: return "DATE_TEXT";
    case FieldType::DateTime: return "DATETIME_TEXT";
    case FieldType::Blob: return "BLOB";
    default: return "TEXT";
    }
}

QString translateConstraint(QString c, Backend b);

QString physicalRest(const ColumnDef& c, Backend b)
{
    // The rest of a definition goes through three rewrites: table references, then the identity
    // clause, then DEFAULT SYSDATE. Text that none of them matches reaches the database as
    // written.
    QString r = translateConstraint(c.rest, b);
    if (c.identity) {
        // SQLite fills an INTEGER PRIMARY KEY itself; AUTOINCREMENT never gives a number twice.
        r.replace(identityClause(), b == Backend::PostgreSQL ? QStringLiteral("GENERATED BY DEFAULT AS IDENTITY") : QString());
        // SQLite takes AUTOINCREMENT only straight after PRIMARY KEY, so it is put there and not
        // where the identity clause stood.
        if (b == Backend::SQLite)
            r.replace(QRegularExpression(R"(\bPRIMARY\s+KEY\b)", QRegularExpression::CaseInsensitiveOption),
                      QStringLiteral("PRIMARY KEY AUTOINCREMENT"));
        // Taking out the clause leaves a gap: "GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY" has
        // become " PRIMARY KEY AUTOINCREMENT", and this drops the leading space.
        r = r.simplified();
    }
    static const QRegularExpression sysdate(R"(\bDEFAULT\s+SYSDATE\b)", QRegularExpression::CaseInsensitiveOption);
    // On SQLite a Date column defaults to the day alone, so a defaulted value already has the 10
    // characters that the day triggers cut to.
    const QString now = b == Backend::PostgreSQL ? QStringLiteral("LOCALTIMESTAMP(0)")
                        : c.type == FieldType::Date ? QStringLiteral("date('now','localtime')")
                                                    : sqliteSysdate();
    // SQLite accepts an expression as a default only inside parentheses; PostgreSQL needs none.
    r.replace(sysdate, b == Backend::PostgreSQL ? "DEFAULT " + now : "DEFAULT (" + now + ")");
    return r;
}

// On SQLite a DATE column keeps only the day of what is written into it, as PostgreSQL's date does:
// two triggers cut the time off a value written with one (bound, SYSDATE or a literal).
QStringList sqliteDayTriggers(const QString& table, const ColumnDef& c, bool temporary)
{
    if (c.type != FieldType::Date)
        return {};
    const QString column = c.name.toLower();
    // The WHEN test makes the trigger act once: a value of 19 characters is cut to its first 10,
    // and the update that does so no longer passes the test if it fires the update trigger. A null
    // has a null length and is left alone. The row is found by rowid, so the table must have one.
    const QString body = QStringLiteral("FOR EACH ROW WHEN length(NEW.%2) > 10 BEGIN UPDATE %1 SET %2 = substr(NEW.%2, 1, 10) "
                                        "WHERE rowid = NEW.rowid; END")
                             .arg(table, column);
    // Temporary triggers may already stand when createSessionTables runs again on the same
    // connection. The permanent ones are made once, right after their table or column.
    const QString create = temporary ? QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS ") : QStringLiteral("CREATE TRIGGER ");
    return {create + QStringLiteral("%1__%2__dia_i AFTER INSERT ON %1 ").arg(table, column) + body,
            create + QStringLiteral("%1__%2__dia_u AFTER UPDATE OF %2 ON %1 ").arg(table, column) + body};
}

QString qualified(const QString& schema, const QString& name, Backend b) { return physicalName(schema, name, b); }

// Splits at the first dot and raises both halves to upper case: "vendas.pedido" gives VENDAS and
// PEDIDO. A name without a schema belongs to KAVRO.
std::pair<QString, QString> splitName(const QString& full)
{
    const int dot = full.indexOf('.');
    if (dot < 0)
        return {QString("KAVRO"), full.toUpper()};
    return {full.left(dot).toUpper(), full.mid(dot + 1).toUpper()};
}

// Rewrites each "REFERENCES SCHEMA.TABLE" to the table's physical name on the backend. A reference
// without a schema does not match and stays as it is.
QString translateConstraint(QString c, Backend b)
{
    static const QRegularExpression ref(R"(\bREFERENCES\s+([A-Za-z_][A-Za-z0-9_]*)\.([A-Za-z_][A-Za-z0-9_]*))",
                                        QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch m;
    int from = 0;
    while ((m = ref.match(c, from)).hasMatch()) {
        const QString rep = "REFERENCES " + qualified(m.captured(1), m.captured(2), b);
        c.replace(m.capturedStart(), m.capturedLength(), rep);
        // The search goes on after the new text. A replacement that still reads as schema and
        // table would match again from its own start and the loop would never end.
        from = m.capturedStart() + rep.size();
    }
    return c;
}

} // namespace

// Cuts a script at the semicolons outside literals and comments. The pieces keep their comments,
// since a view's SELECT needs them later; parseSchemaScript strips them only for matching.
QStringList splitSqlScript(const QString& script)
{
    QStringList out;
    QString cur;
    bool quote = false;
    for (int i = 0; i < script.size(); ++i) {
        const QChar c = script[i];
        if (!quote && c == '-' && i + 1 < script.size() && script[i + 1] == '-') {
            // The comment is copied without looking at its characters, so a semicolon or an
            // apostrophe in it neither ends the statement nor opens a literal.
            while (i < script.size() && script[i] != '\n')
                cur += script[i++];
            cur += '\n';
            continue;
        }
        if (!quote && c == '/' && i + 1 < script.size() && script[i + 1] == '*') {
            const int end = script.indexOf("*/", i + 2);
            const int stop = end < 0 ? script.size() : end + 2;
            cur += script.mid(i, stop - i);
            // Leaves the index on the comment's last character, for the loop's ++i to pass.
            i = stop - 1;
            continue;
        }
        if (c == '\'')
            quote = !quote;
        if (c == ';' && !quote) {
            // The test uses a stripped copy but the piece is stored whole, so a piece of comments
            // alone is dropped and a statement keeps the comments above it.
            if (!stripComments(cur).trimmed().isEmpty())
                out << cur.trimmed();
            cur.clear();
            continue;
        }
        cur += c;
    }
    // The last statement needs no semicolon.
    if (!stripComments(cur).trimmed().isEmpty())
        out << cur.trimmed();
    return out;
}

// Sorts the statements of a script into kinds by trying anchored patterns in turn. What matches
// none becomes Other and keeps its text, to be run as an ordinary statement. A column definition
// that parseColumn refuses throws for the whole script.
std::vector<SchemaStatement> parseSchemaScript(const QString& script)
{
    // The column list is taken greedily up to the last closing parenthesis, so the parentheses of
    // types and checks inside it stay in the list.
    static const QRegularExpression createTable(R"(^CREATE\s+(GLOBAL\s+TEMPORARY\s+)?TABLE\s+([A-Za-z0-9_.]+)\s*\((.*)\)\s*$)",
                                                QRegularExpression::CaseInsensitiveOption
                                                    | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression createSeq(R"(^CREATE\s+SEQUENCE\s+([A-Za-z0-9_.]+)(?:\s+START\s+WITH\s+(\d+))?\s*$)",
                                              QRegularExpression::CaseInsensitiveOption);
    // raises a sequence so that its next value is at least the one given (never lowers it)
    static const QRegularExpression raiseSeq(R"(^ALTER\s+SEQUENCE\s+([A-Za-z0-9_.]+)\s+RESTART\s+WITH\s+(\d+)\s*$)",
                                             QRegularExpression::CaseInsensitiveOption);
    // raises a sequence above the greatest key a table holds
    static const QRegularExpression raiseAbove(
        R"(^ALTER\s+SEQUENCE\s+([A-Za-z0-9_.]+)\s+RESTART\s+ABOVE\s+([A-Za-z0-9_.]+)\s*\(\s*([A-Za-z0-9_]+)\s*\)\s*$)",
        QRegularExpression::CaseInsensitiveOption);
    // Everything after ADD goes to parseColumn as one definition, so a statement adds one column
    // and is written without the word COLUMN.
    static const QRegularExpression alterAdd(R"(^ALTER\s+TABLE\s+([A-Za-z0-9_.]+)\s+ADD\s+(.*)$)",
                                             QRegularExpression::CaseInsensitiveOption
                                                 | QRegularExpression::DotMatchesEverythingOption);
    // widens a column's type ("ALTER TABLE T MODIFY C VARCHAR2(3)"); nothing else about the column changes
    static const QRegularExpression alterModify(R"(^ALTER\s+TABLE\s+([A-Za-z0-9_.]+)\s+MODIFY\s+(.*)$)",
                                                QRegularExpression::CaseInsensitiveOption
                                                    | QRegularExpression::DotMatchesEverythingOption);
    // The word boundary after SELECT lets a comment follow it directly. A view whose body starts
    // with another word does not match and falls to Other.
    static const QRegularExpression createView(
        R"(^CREATE\s+(?:OR\s+REPLACE\s+)?VIEW\s+([A-Za-z0-9_.]+)\s+AS\s+(SELECT\b.*)$)",
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // a view remade over changed columns, a column whose values moved to another
    static const QRegularExpression dropView(R"(^DROP\s+VIEW\s+([A-Za-z0-9_.]+)\s*$)", QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression alterDrop(R"(^ALTER\s+TABLE\s+([A-Za-z0-9_.]+)\s+DROP\s+COLUMN\s+([A-Za-z0-9_]+)\s*$)",
                                              QRegularExpression::CaseInsensitiveOption);
    // The column list is matched lazily. Taken greedily, "(A) WHERE B IN (1)" would give a list
    // running to the last parenthesis and no WHERE part. Lazily the list is "A" and the condition
    // "B IN (1)", while "(LOWER(A))" still gives "LOWER(A)", because the pattern must reach the
    // end of the text.
    static const QRegularExpression createIdx(
        R"(^CREATE\s+(UNIQUE\s+)?INDEX\s+([A-Za-z0-9_]+)\s+ON\s+([A-Za-z0-9_.]+)\s*\((.*?)\)\s*(?:WHERE\s+(.*\S))?\s*$)",
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);

    std::vector<SchemaStatement> out;
    for (const QString& raw : splitSqlScript(script)) {
        const QString text = stripComments(raw).trimmed();
        SchemaStatement st;
        st.text = raw;
        if (auto m = createTable.match(text); m.hasMatch()) {
            st.kind = SchemaStatement::CreateTable;
            st.table.sessionScoped = !m.captured(1).isEmpty();
            std::tie(st.table.schema, st.table.name) = splitName(m.captured(2));
            for (const QString& part : splitTopLevel(m.captured(3))) {
                static const QRegularExpression constraint(R"(^(PRIMARY\s+KEY|UNIQUE|FOREIGN\s+KEY|CHECK|CONSTRAINT)\b)",
                                                           QRegularExpression::CaseInsensitiveOption);
                // The boundary in the pattern keeps a column whose name only begins like a
                // constraint: "UNIQUE KEY (A)" goes to the constraints, "CHECKED CHAR(1)" to the
                // columns.
                if (constraint.match(part).hasMatch())
                    st.table.constraints << part;
                else
                    st.table.columns.push_back(parseColumn(part));
            }
        } else if (auto md = dropView.match(text); md.hasMatch()) {
            st.kind = SchemaStatement::DropView;
            std::tie(st.schema, st.name) = splitName(md.captured(1));
        } else if (auto mc = alterDrop.match(text); mc.hasMatch()) {
            st.kind = SchemaStatement::AlterTableDrop;
            std::tie(st.schema, st.name) = splitName(mc.captured(1));
            // For this kind the query field holds the column to drop, not a SELECT. The other
            // kinds reuse it too: the key column of a RESTART ABOVE and the condition of a partial
            // index.
            st.query = mc.captured(2).toLower();
        } else if (auto ma = alterAdd.match(text); ma.hasMatch()) {
            st.kind = SchemaStatement::AlterTableAdd;
            std::tie(st.table.schema, st.table.name) = splitName(ma.captured(1));
            st.table.columns.push_back(parseColumn(ma.captured(2)));
        } else if (auto mm = alterModify.match(text); mm.hasMatch()) {
            st.kind = SchemaStatement::AlterTableModify;
            std::tie(st.table.schema, st.table.name) = splitName(mm.captured(1));
            st.table.columns.push_back(parseColumn(mm.captured(2)));
        } else if (auto ra = raiseAbove.match(text); ra.hasMatch()) {
            st.kind = SchemaStatement::RaiseSequence;
            std::tie(st.schema, st.name) = splitName(ra.captured(1));
            std::tie(st.table.schema, st.table.name) = splitName(ra.captured(2));
            // A filled query field is how ddlFor tells this form from RESTART WITH, which fills
            // start instead.
            st.query = ra.captured(3).toLower();
        } else if (auto mr = raiseSeq.match(text); mr.hasMatch()) {
            st.kind = SchemaStatement::RaiseSequence;
            std::tie(st.schema, st.name) = splitName(mr.captured(1));
            st.start = mr.captured(2).toLongLong();
        } else if (auto m2 = createSeq.match(text); m2.hasMatch()) {
            st.kind = SchemaStatement::CreateSequence;
            std::tie(st.schema, st.name) = splitName(m2.captured(1));
            st.start = m2.captured(2).isEmpty() ? 1 : m2.captured(2).toLongLong();
        } else if (auto mv = createView.match(withoutLeadingComments(raw)); mv.hasMatch()) {
            // the SELECT keeps its comments ("/*PRG #NNNN*/"), as any statement of the system
            st.kind = SchemaStatement::CreateView;
            std::tie(st.schema, st.name) = splitName(mv.captured(1));
            st.query = mv.captured(2).trimmed();
        } else if (auto m3 = createIdx.match(text); m3.hasMatch()) {
            st.kind = SchemaStatement::CreateIndex;
            // For an index, schema and name are those of its table; the index's own name goes to
            // indexName. applyOne takes the schema to create from here, and ddlFor the table to
            // put into the text.
            std::tie(st.schema, st.name) = splitName(m3.captured(3));
            // The table stays a mark because its physical name depends on the backend, which is
            // not known while parsing. The captured UNIQUE brings its own trailing space, hence no
            // space before INDEX in the pattern.
            st.text = QString("CREATE %1INDEX %2 ON %3 (%4)")
                          .arg(m3.captured(1).toUpper(), m3.captured(2).toLower(), "%TABLE%", m3.captured(4).trimmed());
            st.unique = !m3.captured(1).isEmpty();
            st.indexColumns = m3.captured(4).trimmed();
            st.indexName = m3.captured(2).toUpper();
            st.query = m3.captured(5).trimmed();   // a partial index's rows
            if (!st.query.isEmpty())
                st.text += " WHERE " + st.query;
        } else {
            st.kind = SchemaStatement::Other;
        }
        out.push_back(std::move(st));
    }
    return out;
}

// Writes the native statements for one parsed statement, in the order they must run. An empty list
// means there is nothing to run: a session table or view, a MODIFY on SQLite, or Other, whose text
// applyOne runs itself.
QStringList ddlFor(const SchemaStatement& st, Backend b)
{
    switch (st.kind) {
    case SchemaStatement::CreateTable: {
        if (st.table.sessionScoped)
            return {};   // made per connection by createSessionTables
        QStringList cols;
        for (const ColumnDef& c : st.table.columns) {
            QString line = c.name.toLower() + " " + physicalType(c, b);
            if (!c.rest.isEmpty())
                line += " " + physicalRest(c, b);
            cols << line;
        }
        for (const QString& c : st.table.constraints)
            cols << translateConstraint(c, b);
        const QString table = qualified(st.table.schema, st.table.name, b);
        QStringList out{QString("CREATE TABLE %1 (\n  %2\n)").arg(table, cols.join(",\n  "))};
        // The triggers name the table, so they come after its CREATE in the list.
        if (b == Backend::SQLite)
            for (const ColumnDef& c : st.table.columns)
                out << sqliteDayTriggers(table, c, false);
        return out;
    }
    case SchemaStatement::AlterTableAdd: {
        // parseSchemaScript gives an ADD or a MODIFY exactly one column, so front() is there for
        // statements that come from it.
        const ColumnDef& c = st.table.columns.front();
        QString line = c.name.toLower() + " " + physicalType(c, b);
        if (!c.rest.isEmpty())
            line += " " + physicalRest(c, b);
        const QString table = qualified(st.table.schema, st.table.name, b);
        QStringList out{QString("ALTER TABLE %1 ADD COLUMN %2").arg(table, line)};
        if (b == Backend::SQLite)
            out << sqliteDayTriggers(table, c, false);
        return out;
    }
    case SchemaStatement::AlterTableModify: {
        // SQLite does not bound a text by its declared length: only PostgreSQL has a type to change
        if (b != Backend::PostgreSQL)
            return {};
        const ColumnDef& c = st.table.columns.front();
        return {QString("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3")
                    .arg(qualified(st.table.schema, st.table.name, b), c.name.toLower(), physicalType(c, b))};
    }
    case SchemaStatement::CreateSequence:
        if (b == Backend::PostgreSQL)
            return {QString("CREATE SEQUENCE %1 START WITH %2").arg(qualified(st.schema, st.name, b)).arg(st.start)};
        // The row holds the value before the first one to give: START WITH 100 stores 99 with an
        // increment of 1. The name is the PostgreSQL form although the backend is SQLite, and
        // RaiseSequence must look for the same form.
        return {QString("INSERT INTO kavro__sequences (name, value, increment) VALUES ('%1', %2, 1)")
                    .arg(qualified(st.schema, st.name, Backend::PostgreSQL))
                    .arg(st.start - 1)};
    case SchemaStatement::RaiseSequence: {
        const QString name = qualified(st.schema, st.name, Backend::PostgreSQL);
        if (!st.query.isEmpty()) {
            // An empty table has no greatest key, and COALESCE turns that null into 0, which the
            // comparison with the present value then outweighs.
            const QString maior = QString("(SELECT COALESCE(MAX(%1), 0) FROM %2)").arg(st.query, qualified(st.table.schema, st.table.name, b));
            if (b == Backend::PostgreSQL)
                // the column may be numeric: the sequence takes a bigint
                return {QString("SELECT setval('%1', GREATEST(CAST(%2 AS BIGINT), last_value)) FROM %1").arg(name, maior)};
            return {QString("UPDATE kavro__sequences SET value = MAX(value, %2) WHERE name = '%1'").arg(name, maior)};
        }
        // setval marks its value as used, so RESTART WITH 500 sets 499 and the next number is 500.
        // Taking the greater of that and last_value keeps a sequence that is already at 800 where
        // it is.
        if (b == Backend::PostgreSQL)
            return {QString("SELECT setval('%1', GREATEST(%2, last_value)) FROM %1").arg(name).arg(st.start - 1)};
        return {QString("UPDATE kavro__sequences SET value = MAX(value, %2) WHERE name = '%1'").arg(name).arg(st.start - 1)};
    }
    case SchemaStatement::CreateIndex: {
        QString t = st.text;
        t.replace("%TABLE%", qualified(st.schema, st.name, b));
        return {t};
    }
    case SchemaStatement::CreateView: {
        // Here ddlFor does more than write text: the registration must happen for later statements
        // to read the view, and the empty list keeps it out of the database.
        if (isSessionView(st.query)) {
            registerSessionView(st.schema, st.name, st.query);   // read in place of its name
            return {};
        }
        const TranslatedSql t = translateSql(st.query, b);
        return {QString("CREATE VIEW %1 AS\n%2").arg(qualified(st.schema, st.name, b), t.text)};
    }
    case SchemaStatement::DropView: return {QString("DROP VIEW %1").arg(qualified(st.schema, st.name, b))};
    case SchemaStatement::AlterTableDrop:
        return {QString("ALTER TABLE %1 DROP COLUMN %2").arg(qualified(st.schema, st.name, b), st.query)};
    case SchemaStatement::Other: break;
    }
    return {};
}

// Tells whether a view's query depends on session values. With no bindings it is an ordinary view;
// when the bindings are all session values it is a session view; one ordinary parameter makes it
// throw, since a view has no caller to supply it.
bool isSessionView(const QString& query)
{
    // Only the list of bindings is used, so the answer does not depend on which backend is in use.
    const TranslatedSql t = translateSql(query, Backend::SQLite);
    bool session = false;
    for (const ParameterSlot& slot : t.bindings) {
        if (slot.session == SessionValue::None)
            throw Error(QStringLiteral("Uma visão não recebe parâmetros (:%1).").arg(slot.name));
        session = true;
    }
    return session;
}

// ---- catalog ----

const Catalog& Catalog::shared()
{
    // Built on the first call and kept for the life of the program; a script that throws leaves it
    // unbuilt and the next call tries again. Building also registers the session tables and views
    // found in the scripts. The statements are taken in file order, so a MODIFY overwrites what
    // the earlier CREATE or ADD noted. Demo files are left out.
    static const Catalog c = [] {
        Catalog cat;
        for (const Migration& m : embeddedMigrations(false))
            for (const SchemaStatement& st : parseSchemaScript(m.script))
                if (st.kind == SchemaStatement::CreateTable || st.kind == SchemaStatement::AlterTableAdd)
                    cat.add(st.table);
                else if (st.kind == SchemaStatement::AlterTableModify)
                    cat.modify(st.table);
                else if (st.kind == SchemaStatement::CreateView)
                    cat.addView(st.schema, st.name, st.query);
        return cat;
    }();
    return c;
}

void Catalog::add(const TableDef& t)
{
    if (t.sessionScoped) {
        sessionTables_.push_back(t);
        registerSessionTable(t.schema, t.name);
    }
    const QString flat = physicalName(t.schema, t.name, Backend::SQLite).toUpper();
    const QString logical = (t.schema + "." + t.name).toUpper();
    for (const ColumnDef& c : t.columns) {
        // One column is stored under three names, so that callers may ask by the SQLite name, by
        // "SCHEMA.TABLE" or by the table alone. When two schemas have a table of the same name,
        // the bare name answers for the one added last.
        byTableColumn_.insert(flat + "|" + c.name, c.type);
        byTableColumn_.insert(logical + "|" + c.name, c.type);
        byTableColumn_.insert(t.name + "|" + c.name, c.type);
        if (c.type == FieldType::String && c.length > 0)
            lengthByTableColumn_.insert(logical + "|" + c.name, c.length);
        noteNumber(logical + "|" + c.name, c);
        // The type by column name alone holds only while all tables agree. A column that is Date
        // in one table and DateTime in another becomes Unknown, and stays so, because a parsed
        // column is never Unknown and keeps differing from it.
        auto it = byColumn_.find(c.name);
        if (it == byColumn_.end())
            byColumn_.insert(c.name, c.type);
        else if (*it != c.type)
            *it = FieldType::Unknown;
    }
}

void Catalog::modify(const TableDef& t)
{
    const QString logical = (t.schema + "." + t.name).toUpper();
    for (const ColumnDef& c : t.columns) {
        // A new bounded text type replaces the old length, so VARCHAR2(3) over VARCHAR2(2) leaves
        // 3. A type without a bound removes the entry, or the old limit would still be reported.
        // The types noted by add are not touched here.
        if (c.type == FieldType::String && c.length > 0)
            lengthByTableColumn_.insert(logical + "|" + c.name, c.length);
        else
            lengthByTableColumn_.remove(logical + "|" + c.name);
        noteNumber(logical + "|" + c.name, c);
    }
}

// Each call either replaces the entry or removes it, so a column modified away from a number
// leaves no old precision behind. Identity columns are kept out, as the database fills them.
void Catalog::noteNumber(const QString& key, const ColumnDef& c)
{
    if (c.type == FieldType::Float)
        numberByTableColumn_.insert(key, NumberColumn{c.precision, c.scale, false});
    else if (c.type == FieldType::Integer && !c.identity)
        numberByTableColumn_.insert(key, NumberColumn{0, 0, true});
    else
        numberByTableColumn_.remove(key);
}

std::optional<NumberColumn> Catalog::columnNumber(const QString& table, const QString& column) const
{
    // Unlike the types, numbers and lengths are stored only under "SCHEMA.TABLE", so a bare table
    // name finds nothing. No value means the column is unknown, an identity, or not a number.
    const auto it = numberByTableColumn_.constFind(table.toUpper() + "|" + column.toUpper());
    if (it == numberByTableColumn_.cend())
        return std::nullopt;
    return *it;
}

int Catalog::columnLength(const QString& table, const QString& column) const
{
    // 0 means no known limit: the column is unbounded, not a text, or unknown.
    return lengthByTableColumn_.value(table.toUpper() + "|" + column.toUpper(), 0);
}

void Catalog::addView(const QString& schema, const QString& name, const QString& query)
{
    // An ordinary view leaves nothing in the catalog; it exists in the database itself.
    if (isSessionView(query))
        registerSessionView(schema, name, query);
}

FieldType Catalog::columnType(const QString& column) const
{
    // Unknown covers two cases: no table has the column, or the tables that have it disagree on
    // its type.
    return byColumn_.value(column.toUpper(), FieldType::Unknown);
}

FieldType Catalog::columnType(const QString& table, const QString& column) const
{
    return byTableColumn_.value(table.toUpper() + "|" + column.toUpper(), FieldType::Unknown);
}

// Reads back the SQLite names that physicalType writes. A text with a bound is declared as
// VARCHAR(20) and the like, hence the test on the beginning; the other names must match whole.
FieldType Catalog::fromSqliteDeclaredType(const QString& declared)
{
    const QString d = declared.toUpper();
    if (d.isEmpty())
        return FieldType::Unknown;
    if (d == "REAL")
        return FieldType::Float;
    if (d == "INTEGER")
        return FieldType::Integer;
    if (d == "DATE_TEXT")
        return FieldType::Date;
    if (d == "DATETIME_TEXT")
        return FieldType::DateTime;
    if (d == "BLOB")
        return FieldType::Blob;
    if (d.startsWith("VARCHAR") || d == "TEXT")
        return FieldType::String;
    return FieldType::Unknown;
}

void createSessionTables(const Database& db)
{
    for (const TableDef& t : db.catalog().sessionTables()) {
        QStringList cols;
        // Only names and types are carried over; the defaults and constraints of the script are
        // not written into the temporary table.
        for (const ColumnDef& c : t.columns)
            cols << c.name.toLower() + " " + physicalType(c, db.backend());
        // PostgreSQL keeps temporary tables in a schema of their own and refuses another schema's
        // name on them, so the table goes by its bare name there.
        const QString name = db.backend() == Backend::PostgreSQL ? t.name.toLower()
                                                                 : physicalName(t.schema, t.name, Backend::SQLite);
        db.execNative(QString("CREATE TEMP TABLE IF NOT EXISTS %1 (%2)").arg(name, cols.join(", ")));
        if (db.backend() == Backend::SQLite)
            for (const ColumnDef& c : t.columns)
                for (const QString& trigger : sqliteDayTriggers(name, c, true))
                    db.execNative(trigger);
    }
}

// ---- migrations ----

std::vector<Migration> embeddedMigrations(bool includeDemo)
{
    std::vector<Migration> out;
    auto load = [&](const QString& dir, bool demo) {
        const QDir d(dir);
        // A folder that does not exist gives an empty list and no error. The order here is by file
        // name; migrate sorts again by number.
        for (const QString& f : d.entryList({"*.sql"}, QDir::Files, QDir::Name)) {
            QFile file(d.filePath(f));
            if (!file.open(QIODevice::ReadOnly))
                throw Error(QStringLiteral("Não foi possível ler %1").arg(f));
            Migration m;
            // The number is what stands before the first underscore: "0012_pedidos.sql" is version
            // 12. Text that is not a number gives 0, which the check below refuses.
            m.version = f.section('_', 0, 0).toInt();
            m.name = f;
            m.script = QString::fromUtf8(file.readAll());
            m.demo = demo;
            if (m.version <= 0)
                throw Error(QStringLiteral("Arquivo de esquema sem número de versão: %1").arg(f));
            out.push_back(std::move(m));
        }
    };
    load(":/db/schema", false);
    if (includeDemo)
        load(":/db/demo", true);
    return out;
}

namespace {

void ensureBookkeeping(const Database& db)
{
    if (db.backend() == Backend::PostgreSQL) {
        // The bookkeeping table lives in this schema, so the schema has to come first. Both
        // statements allow for being run at each migrate.
        db.execNative("CREATE SCHEMA IF NOT EXISTS kavro");
        db.execNative("CREATE TABLE IF NOT EXISTS kavro.schema_migrations (kind varchar(10) NOT NULL, version integer NOT NULL, "
                      "name varchar(200) NOT NULL, applied_at timestamp(0) NOT NULL DEFAULT LOCALTIMESTAMP(0), "
                      "PRIMARY KEY (kind, version))");
    } else {
        db.execNative("CREATE TABLE IF NOT EXISTS kavro__schema_migrations (kind VARCHAR(10) NOT NULL, version INTEGER NOT NULL, "
                      "name VARCHAR(200) NOT NULL, applied_at DATETIME_TEXT NOT NULL DEFAULT (" + sqliteSysdate() + "), "
                      "PRIMARY KEY (kind, version))");
        // SQLite has no sequences of its own. This table stands in for them, and the statements
        // ddlFor writes for a sequence insert and raise its rows.
        db.execNative("CREATE TABLE IF NOT EXISTS kavro__sequences (name VARCHAR(100) PRIMARY KEY, value INTEGER NOT NULL, "
                      "increment INTEGER NOT NULL DEFAULT 1)");
    }
}

// Returns one key for each recorded file, such as "schema:12" or "demo:3". migrate builds the same
// form for the files it is given, so the two must stay alike. maxSchema gets the highest schema
// version, 0 when there is none; demo versions do not count in it.
QSet<QString> appliedKeys(const Database& db, int* maxSchema)
{
    Query q(db);
    q.sql() << "SELECT KIND, VERSION FROM KAVRO.SCHEMA_MIGRATIONS";
    q.open();
    QSet<QString> keys;
    *maxSchema = 0;
    for (; !q.eof(); q.next()) {
        const QString kind = q.fieldByName("KIND").asString();
        const int v = q.fieldByName("VERSION").asInteger();
        keys.insert(kind + ":" + QString::number(v));
        if (kind == "schema")
            *maxSchema = std::max(*maxSchema, v);
    }
    return keys;
}

// An electronic document's access key issued on `dia`: the 44 digits of `chave` with the year and
// month of `dia` in digits 3 to 6 and the check digit (modulo 11, weights 2 to 9 from the right)
// made again.
QString chaveAcessoDoDia(const QString& chave, const QDate& dia)
{
    // 2 digits, 4 of year and month and the 37 from index 6 on make 43. The old check digit at
    // index 43 is left out and made again below.
    QString k = chave.left(2) + dia.toString(QStringLiteral("yyMM")) + chave.mid(6, 37);
    int soma = 0;
    // The weight runs 2, 3, up to 9 and then starts again at 2, going from the last digit to the
    // first.
    for (int i = k.size() - 1, peso = 2; i >= 0; --i, peso = peso == 9 ? 2 : peso + 1)
        soma += k.at(i).digitValue() * peso;
    const int resto = soma % 11;
    // A sum of 50 leaves 6 and gives 5. Remainders of 0 and 1 would give 11 and 10, which are not
    // single digits, so both give 0.
    return k + QString::number(resto < 2 ? 0 : 11 - resto);
}

// Parameters of the demo rows: :HOJE is the day they are installed, :HOJE_MENOS_N the day N days
// before (dates); :AGORA and :AGORA_MENOS_N the same moments with this time of day (date and time);
// :PROXIMO__SCHEMA__SEQUENCE the next value of the sequence SCHEMA.SEQUENCE;
// :CHAVE_MENOS_N__KEY the 44-digit access key KEY of a document issued N days before the install
// day (its month and check digit made for that day).
void bindDemoParameters(const Database& db, Query& q)
{
    static const QRegularExpression datas(QStringLiteral("^(HOJE|AGORA)(?:_MENOS_(\\d+))?$"),
                                          QRegularExpression::CaseInsensitiveOption);
    // The first group is lazy, so the name divides at the first double underscore after the
    // prefix: PROXIMO__KAVRO__SEQ_PEDIDO asks for KAVRO.SEQ_PEDIDO.
    static const QRegularExpression sequencia(QStringLiteral("^PROXIMO__([A-Za-z0-9_]+?)__([A-Za-z0-9_]+)$"));
    static const QRegularExpression chave(QStringLiteral("^CHAVE_MENOS_(\\d+)__(\\d{44})$"), QRegularExpression::CaseInsensitiveOption);
    // Read once, so that all parameters of the statement count from the same moment, even if
    // midnight passes meanwhile.
    const QDateTime agora = QDateTime::currentDateTime();
    for (int i = 0; i < q.paramCount(); ++i) {
        Param& p = q.param(i);
        if (const auto s = sequencia.match(p.name()); s.hasMatch()) {
            p.setAsFloat(nextSequenceValue(db, s.captured(1) + QLatin1Char('.') + s.captured(2)));
            continue;
        }
        if (const auto c = chave.match(p.name()); c.hasMatch()) {
            p.setAsString(chaveAcessoDoDia(c.captured(2), agora.date().addDays(-c.captured(1).toInt())));
            continue;
        }
        const auto m = datas.match(p.name());
        // A name that fits no form stops the migration, so a misspelt parameter cannot reach the
        // statement unbound.
        if (!m.hasMatch())
            throw Error(QStringLiteral("Parâmetro desconhecido nos dados de demonstração: %1").arg(p.name()));
        const int dias = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
        if (m.captured(1).compare(QLatin1String("HOJE"), Qt::CaseInsensitive) == 0)
            p.setAsDate(agora.date().addDays(-dias));
        else
            p.setAsDateTime(agora.addDays(-dias));
    }
}

// A migration file with its statements, parsed once; a statement marked folded was written into the
// CREATE TABLE of its table, or changed no row of a table still empty (foldAddedColumns), and is not run.
struct PlannedMigration {
    // Points into the list the caller of migrate holds and does not own it. The flags in folded
    // match the statements one for one, so neither list may change its length alone.
    const Migration* migration = nullptr;
    std::vector<SchemaStatement> statements;
    std::vector<bool> folded;
};

// Both halves are upper case from splitName. foldAddedColumns builds the same form by hand for a
// DROP, whose table name sits in other fields.
QString tableKey(const TableDef& t) { return t.schema + QLatin1Char('.') + t.name; }

// Whether `texto` holds `palavra` as a whole word of SQL (not inside a longer name), in any case.
bool temPalavraSql(const QString& texto, const QString& palavra)
{
    // With NOME as the word, "(nome)" holds it and "NOME_FANTASIA" does not, because an underscore
    // counts as part of a name. Comments and literals in the text are searched too, which can only
    // make a fold less likely.
    const auto parteDeNome = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    for (qsizetype at = texto.indexOf(palavra, 0, Qt::CaseInsensitive); at >= 0;
         at = texto.indexOf(palavra, at + 1, Qt::CaseInsensitive)) {
        const qsizetype fim = at + palavra.size();
        if ((at == 0 || !parteDeNome(texto.at(at - 1))) && (fim == texto.size() || !parteDeNome(texto.at(fim))))
            return true;
    }
    return false;
}

// A place in the plan: the file and the statement.
struct PosicaoPlano {
    std::size_t arquivo = 0;
    std::size_t comando = 0;
};

// Whether the statement is an UPDATE or a DELETE of the table `nome` ("SCHEMA.TABELA").
bool alteraLinhasDe(const SchemaStatement& st, const QString& nome)
{
    // "DELETE FROM" is tried before the bare DELETE, or FROM itself would be read as the table. A
    // table written without its schema does not equal the full name, and the caller then treats
    // the statement as one that may have written rows.
    static const QRegularExpression inicio(R"(^\s*(?:UPDATE|DELETE\s+FROM|DELETE)\s+([A-Za-z0-9_.]+))",
                                           QRegularExpression::CaseInsensitiveOption);
    const auto m = inicio.match(stripSqlComments(st.text));
    return m.hasMatch() && m.captured(1).compare(nome, Qt::CaseInsensitive) == 0;
}

// Whether a column can leave the CREATE TABLE of its table in place of its DROP: no statement run
// between the two (a row written or moved, an index, a sequence raised over it) names it, but an
// UPDATE or DELETE of the table while nothing can have written a row into it, which changes nothing
// and is left out with the column (in `semEfeito`). A view does not count: SQLite keeps a view's
// text and resolves it when it is read, and the DROP that runs on the database itself succeeds only
// when no view then reads the column.
bool colunaSaiDoCreate(const std::vector<PlannedMigration>& plan, PosicaoPlano criada, PosicaoPlano largada, const QString& tabela,
                       const QString& coluna, std::vector<PosicaoPlano>& semEfeito)
{
    const QString nomeTabela = tabela.section(QLatin1Char('.'), -1);
    // The table has just been created at the start of the range, so it is empty until some
    // statement names it.
    bool vazia = true;
    semEfeito.clear();
    for (std::size_t f = criada.arquivo; f <= largada.arquivo; ++f) {
        const PlannedMigration& p = plan[f];
        // The range starts after the CREATE and ends before the DROP. From file 0, statement 3, to
        // file 2, statement 5, it covers file 0 from 4 on, all of file 1 and file 2 up to 4.
        const std::size_t de = f == criada.arquivo ? criada.comando + 1 : 0;
        const std::size_t ate = f == largada.arquivo ? largada.comando : p.statements.size();
        for (std::size_t i = de; i < ate; ++i) {
            const SchemaStatement& st = p.statements[i];
            if (p.folded[i])
                continue;
            // The other kinds are passed over, such as the ADD of a column to another table or the
            // making of a view.
            const bool executa = st.kind == SchemaStatement::Other || st.kind == SchemaStatement::CreateIndex
                                 || st.kind == SchemaStatement::RaiseSequence;
            if (!executa)
                continue;
            const bool alteraATabela = st.kind == SchemaStatement::Other && alteraLinhasDe(st, tabela);
            if (st.kind == SchemaStatement::Other && !alteraATabela && temPalavraSql(st.text, nomeTabela))
                vazia = false;   // maybe a row written into it
            // The column's name counts whichever table the statement works on. A column of the
            // same name elsewhere can therefore keep the DROP in place, which costs time but
            // changes no result.
            if (!temPalavraSql(st.text, coluna))
                continue;
            // After CREATE T (A, B), an UPDATE of T that sets B while T is empty can be left out.
            // With an INSERT into T before it, the UPDATE may change a row, so the column must
            // stay until its DROP runs.
            if (!(alteraATabela && vazia))
                return false;
            semEfeito.push_back({f, i});
        }
    }
    return true;
}

// On an SQLite database made from nothing, the columns that later schema files add to a table made
// earlier in the same run are written into its CREATE TABLE, in their order, and a column they drop
// leaves it: SQLite reads its whole schema again after each ALTER TABLE ... ADD COLUMN (some 1,700
// of them over a schema of more than a thousand objects) and copies the whole table's definition
// for a DROP COLUMN. The columns after a dropped one keep their order, as the DROP leaves them, and
// one added again goes last, as its ADD puts it. A table stops taking columns at a drop that cannot
// be folded (colunaSaiDoCreate); the folded files run in one transaction, so no file is recorded
// without the columns of the files after it.
void foldAddedColumns(std::vector<PlannedMigration>& plan)
{
    struct Criada {
        // Points into the plan's own statements. It stays valid because the fold changes the
        // columns of a statement but never adds or removes statements or files.
        SchemaStatement* create = nullptr;
        PosicaoPlano posicao;
    };
    QHash<QString, Criada> created;
    for (std::size_t f = 0; f < plan.size(); ++f) {
        PlannedMigration& p = plan[f];
        if (p.migration->demo)
            continue;
        for (std::size_t i = 0; i < p.statements.size(); ++i) {
            SchemaStatement& st = p.statements[i];
            if (st.kind == SchemaStatement::CreateTable && !st.table.sessionScoped) {
                created.insert(tableKey(st.table), {&st, {f, i}});
            } else if (st.kind == SchemaStatement::AlterTableAdd) {
                if (const auto it = created.constFind(tableKey(st.table)); it != created.constEnd()) {
                    // The column joins the CREATE that ddlFor will write later, with its default
                    // and constraints, and the flag keeps applyOne from adding it again.
                    it->create->table.columns.push_back(st.table.columns.front());
                    p.folded[i] = true;
                }
            } else if (st.kind == SchemaStatement::AlterTableDrop) {
                const QString chave = st.schema + QLatin1Char('.') + st.name;
                const auto it = created.constFind(chave);
                // The table was not made in this run, or has already stopped taking columns, so
                // the DROP runs as written.
                if (it == created.constEnd())
                    continue;
                std::vector<ColumnDef>& colunas = it->create->table.columns;
                const auto coluna = std::find_if(colunas.begin(), colunas.end(),
                                                 [&](const ColumnDef& c) { return c.name.compare(st.query, Qt::CaseInsensitive) == 0; });
                std::vector<PosicaoPlano> semEfeito;
                if (coluna != colunas.end() && colunaSaiDoCreate(plan, it->posicao, {f, i}, chave, st.query, semEfeito)) {
                    colunas.erase(coluna);
                    p.folded[i] = true;
                    // These statements name the dropped column, which the table will no longer
                    // have, so they must be skipped together with the DROP.
                    for (const PosicaoPlano& s : semEfeito)
                        plan[s.arquivo].folded[s.comando] = true;
                } else {
                    // From here on the table's ADDs run as written, after the DROP. If B were
                    // dropped by a real DROP and then added again by a fold, the CREATE would name
                    // B twice.
                    created.remove(chave);
                }
            }
        }
    }
}

// Runs one file and records it. Statements and record share one transaction, and an exception
// leaves before the commit, so a file is not recorded with only part of its statements done.
void applyOne(const Database& db, const PlannedMigration& p)
{
    const Migration& m = *p.migration;
    // The schemas already asked for in this file, so that CREATE SCHEMA is sent once for each and
    // not before every statement.
    QSet<QString> schemas;
    Transaction t(db);
    for (std::size_t i = 0; i < p.statements.size(); ++i) {
        if (p.folded[i])
            continue;
        const SchemaStatement& st = p.statements[i];
        if (db.backend() == Backend::PostgreSQL) {
            // Table statements carry their schema in st.table, the other kinds in st.schema.
            // Reading the wrong one would give an empty name and skip the creation. Other has none
            // and creates no schema.
            const bool onTable = st.kind == SchemaStatement::CreateTable || st.kind == SchemaStatement::AlterTableAdd
                                 || st.kind == SchemaStatement::AlterTableModify;
            if (st.kind == SchemaStatement::CreateView && isSessionView(st.query))
                continue;   // nothing is made in the database
            const QString schema = onTable ? st.table.schema : st.schema;
            if (!schema.isEmpty() && !schemas.contains(schema)) {
                db.execNative("CREATE SCHEMA IF NOT EXISTS " + schema.toLower());
                schemas.insert(schema);
            }
        }
        // Runs before the index is made. The columns are split at top-level commas, so an
        // expression such as COALESCE(A, 0) is passed as one column and not as two halves.
        if (st.kind == SchemaStatement::CreateIndex && st.unique)
            refuseRepeatedRows(db, m.name, st, splitTopLevel(st.indexColumns));
        // These statements are in the common dialect and go through Query, which also holds the
        // demo parameters. What ddlFor returns is already native and goes to execNative.
        if (st.kind == SchemaStatement::Other) {
            Query q(db);
            q.sql() << st.text;
            if (m.demo)
                bindDemoParameters(db, q);
            q.execSql();
        } else {
            for (const QString& ddl : ddlFor(st, db.backend()))
                db.execNative(ddl);
        }
    }
    Query rec(db);
    // The time of application comes from the column's default. The primary key on kind and version
    // makes a second record of the same file fail before the commit.
    rec.sql() << "INSERT INTO KAVRO.SCHEMA_MIGRATIONS (KIND, VERSION, NAME) VALUES (:KIND, :VERSION, :NAME)";
    rec.paramByName("KIND").setValue(m.demo ? QStringLiteral("demo") : QStringLiteral("schema"));
    rec.paramByName("VERSION").setValue(m.version);
    rec.paramByName("NAME").setValue(m.name);
    rec.execSql();
    t.commit();
}

} // namespace

int knownSchemaVersion(const std::vector<Migration>& migrations)
{
    int v = 0;
    // Demo files have their own numbering and say nothing about the schema. With no schema file
    // the answer is 0.
    for (const Migration& m : migrations)
        if (!m.demo)
            v = std::max(v, m.version);
    return v;
}

int appliedSchemaVersion(const Database& db)
{
    // Read only: a database that was never migrated is left as it is.
    Query exists(db);
    // appliedKeys would fail on a missing table, so the database's own catalog is asked first. A
    // database without the table answers 0, as one with no schema file recorded does.
    if (db.backend() == Backend::PostgreSQL)
        exists.sql() << "SELECT COUNT(*) N FROM pg_catalog.pg_tables WHERE schemaname = 'kavro' AND tablename = 'schema_migrations'";
    else
        exists.sql() << "SELECT COUNT(*) N FROM sqlite_master WHERE type = 'table' AND name = 'kavro__schema_migrations'";
    exists.open();
    if (exists.fieldByName("N").asInteger() == 0)
        return 0;
    int maxSchema = 0;
    appliedKeys(db, &maxSchema);
    return maxSchema;
}

namespace {

// Two files with one number would make the second look applied once the first is: refused before
// anything is applied.
void refuseDuplicateVersions(const std::vector<Migration>& migrations)
{
    QHash<QString, const Migration*> seen;
    for (const Migration& m : migrations) {
        // The kind is part of the key: schema file 3 and demo file 3 may stand side by side, two
        // schema files 3 may not.
        const QString key = QString(m.demo ? "demo:" : "schema:") + QString::number(m.version);
        if (const Migration* other = seen.value(key))
            throw Error(QStringLiteral("Duas migrações %1 com o número %2: %3 e %4. Nada foi aplicado.")
                            .arg(m.demo ? QStringLiteral("de dados de demonstração") : QStringLiteral("de esquema"))
                            .arg(m.version)
                            .arg(other->name, m.name));
        seen.insert(key, &m);
    }
}

} // namespace

// Brings the database up to the given files and tells whether there was anything to do. The order
// of the first steps matters: duplicates are refused before the database is touched, and the
// bookkeeping table must exist before appliedKeys reads it.
MigrationResult migrate(const Database& db, const std::vector<Migration>& migrations)
{
    refuseDuplicateVersions(migrations);
    ensureBookkeeping(db);
    useWriteAheadLog(db);   // a database made here starts on the log
    int maxApplied = 0;
    const QSet<QString> applied = appliedKeys(db, &maxApplied);
    const int maxKnown = knownSchemaVersion(migrations);
    // A database ahead of the program is refused before any file runs, since this program does not
    // know what the newer files changed.
    if (maxApplied > maxKnown)
        throw Error(QStringLiteral("O banco de dados está na versão %1 do esquema, mais nova que a deste programa (%2). "
                                   "Atualize o programa.")
                        .arg(maxApplied)
                        .arg(maxKnown));
    std::vector<const Migration*> todo;
    // Each file is looked up by its own key and not compared with the highest version. With 1 and
    // 3 recorded, a file 2 that turns up later is still run.
    for (const Migration& m : migrations)
        if (!applied.contains(QString(m.demo ? "demo:" : "schema:") + QString::number(m.version)))
            todo.push_back(&m);
    std::stable_sort(todo.begin(), todo.end(), [](const Migration* a, const Migration* b) {
        // Schema files come before demo files, whose rows need the tables, and each group goes by
        // number, so 9 runs before 10 whatever the file names. Equal pairs do not occur, as
        // duplicates were refused above.
        return a->demo != b->demo ? !a->demo : a->version < b->version;
    });
    std::vector<PlannedMigration> plan(todo.size());
    // All scripts are parsed before the first one runs, so a column definition that cannot be read
    // stops the run with no file applied.
    for (std::size_t i = 0; i < todo.size(); ++i) {
        plan[i].migration = todo[i];
        plan[i].statements = parseSchemaScript(todo[i]->script);
        plan[i].folded.assign(plan[i].statements.size(), false);
    }
    if (applied.isEmpty()) {
        // made from nothing: the schema files as one unit (each file a savepoint of it), the demo
        // files after it each on its own. Only on SQLite are the added columns folded: PostgreSQL
        // expands a view's "T.*" when it is made, so a view made between the CREATE TABLE and the
        // ALTER TABLE keeps the columns it saw.
        if (db.backend() == Backend::SQLite)
            foldAddedColumns(plan);
        // Each applyOne inside opens its own Transaction within this one. If a schema file fails,
        // this commit is not reached and the schema files before it do not stay either.
        Transaction schema(db);
        for (const PlannedMigration& p : plan)
            if (!p.migration->demo)
                applyOne(db, p);
        schema.commit();
        useWriteAheadLog(db);   // the file was empty when the run began
        for (const PlannedMigration& p : plan)
            if (p.migration->demo)
                applyOne(db, p);
    } else {
        // On a database that already has files recorded, each file commits by itself. When one
        // fails, those before it stay recorded and the next run goes on from the failed one.
        for (const PlannedMigration& p : plan)
            applyOne(db, p);
    }
    return todo.empty() ? MigrationResult::UpToDate : MigrationResult::Applied;
}

} // namespace kavro::db
