/*
 * Builds and binds the statement that lists a table's columns from the database's catalogue, in
 * one form per backend. One entry point leaves that statement in the caller's query, the other
 * runs it at once with a filter on one name. The SQL text and the binding both choose by backend
 * and must agree on the parameter names.
 */
#include "platform/db/ColumnCatalog.h"

#include "platform/db/Query.h"
#include "platform/db/SqlTranslator.h"

namespace kavro::db {
namespace {

// A column title cannot be a bound parameter, so it goes into the SQL text as a quoted identifier.
// Inner quotes are doubled to keep it whole: a"b becomes "a""b".
QString quotedCaption(const QString& caption)
{
    QString c = caption;
    c.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + c + QLatin1Char('"');
}

// The catalogue's rows of the table; `filter` appends the condition on the name.
QStringList catalogSql(Backend backend, const QString& nameColumnAlias, bool filtered)
{
    if (backend == Backend::PostgreSQL) {
        QStringList sql{QStringLiteral("SELECT UPPER(column_name) ") + nameColumnAlias,
                        QStringLiteral("  FROM information_schema.columns"),
                        QStringLiteral(" WHERE table_schema = :CATALOGO_ESQUEMA"),
                        QStringLiteral("   AND table_name = :CATALOGO_TABELA")};
        if (filtered)
            sql << QStringLiteral("   AND UPPER(column_name) = :CATALOGO_COLUNA");
        sql << QStringLiteral(" ORDER BY ordinal_position");
        return sql;
    }
    // SQLite has no schema parameter here: the schema is already part of the flattened table name
    // that bindTable supplies.
    QStringList sql{QStringLiteral("SELECT UPPER(name) ") + nameColumnAlias,
                    QStringLiteral("  FROM pragma_table_info(:CATALOGO_TABELA)")};
    if (filtered)
        sql << QStringLiteral(" WHERE UPPER(name) = :CATALOGO_COLUNA");
    sql << QStringLiteral(" ORDER BY cid");
    return sql;
}

void bindTable(Query& query, const QString& schema, const QString& table)
{
    const Backend backend = query.database().backend();
    if (backend == Backend::PostgreSQL) {
        // PostgreSQL folds unquoted names to lower case and its catalogue keeps them so; a name
        // bound in capitals would match no row.
        query.paramByName(QStringLiteral("CATALOGO_ESQUEMA")).setAsString(schema.toLower());
        query.paramByName(QStringLiteral("CATALOGO_TABELA")).setAsString(table.toLower());
    } else {
        query.paramByName(QStringLiteral("CATALOGO_TABELA")).setAsString(physicalName(schema, table, backend));
    }
}

} // namespace

void setColumnCatalogQuery(Query& query, const QString& schema, const QString& table, const QString& caption)
{
    query.close();
    query.sql() = catalogSql(query.database().backend(), quotedCaption(caption), false);
    bindTable(query, schema, table);
}

bool catalogHasColumn(const Database& db, const QString& schema, const QString& table, const QString& column)
{
    // An empty name is answered without running a statement.
    if (column.isEmpty())
        return false;
    Query q(db);
    q.sql() = catalogSql(db.backend(), QStringLiteral("NOME"), true);
    bindTable(q, schema, table);
    q.paramByName(QStringLiteral("CATALOGO_COLUNA")).setAsString(column);
    q.open();
    return !q.isEmpty();
}

} // namespace kavro::db
