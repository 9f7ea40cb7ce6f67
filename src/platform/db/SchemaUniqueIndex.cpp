/*
 * Turns a unique index that the existing rows would break into a readable error. One grouped query
 * over the index's own columns and condition finds the value sets held by more than one row; when
 * there is none, the check returns silently. Otherwise the table's key, looked up in the embedded
 * schema scripts, serves to list the rows behind each set, and everything leaves as one thrown
 * Error.
 */
#include "platform/db/SchemaUniqueIndex.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"

namespace kavro::db {

namespace {

// The single-column primary key of SCHEMA.TABLE in the embedded schema files; empty when none.
QString uniqueIndexTableKey(const QString& schema, const QString& table)
{
    // The first CREATE TABLE of that name decides. Only a key written in a column's own definition
    // is found; with a table-level key the answer is empty and the message gives counts without
    // row keys.
    for (const Migration& m : embeddedMigrations(false))
        for (const SchemaStatement& st : parseSchemaScript(m.script)) {
            if (st.kind != SchemaStatement::CreateTable || st.table.schema != schema || st.table.name != table)
                continue;
            for (const ColumnDef& c : st.table.columns)
                if (c.rest.contains(QLatin1String("PRIMARY KEY"), Qt::CaseInsensitive))
                    return c.name;
            return {};
        }
    return {};
}

QString repeatedValueText(const QVariant& v) { return v.isNull() ? QStringLiteral("(vazio)") : v.toString(); }

} // namespace

void refuseRepeatedRows(const Database& db, const QString& migration, const SchemaStatement& st, const QStringList& columns)
{
    const QString table = st.schema + "." + st.name;
    const QString where = st.query.isEmpty() ? QString() : " WHERE " + st.query;
    Query groups(db);
    // The index columns come first, so field(i) below belongs to columns[i]. The condition is the
    // index's own: rows that a partial index leaves out do not count as repeated.
    groups.sql() << "SELECT " + st.indexColumns + ", COUNT(*) QTDE FROM " + table + where + " GROUP BY " + st.indexColumns
                        + " HAVING COUNT(*) > 1 ORDER BY " + st.indexColumns;
    groups.open();
    if (groups.eof())
        return;
    const QString key = uniqueIndexTableKey(st.schema, st.name);
    QStringList repeated;
    int shown = 0;
    for (; !groups.eof(); groups.next()) {
        // Twenty value sets are spelled out; the 21st becomes an ellipsis and ends the loop, which
        // bounds the message.
        if (++shown > 20) {
            repeated << QStringLiteral("…");
            break;
        }
        QStringList values;
        for (int i = 0; i < columns.size(); ++i)
            values << repeatedValueText(groups.field(i).value());
        QString line = QStringLiteral("%1 (%2 linhas").arg(values.join(QStringLiteral(" / "))).arg(groups.fieldByName("QTDE").asInteger());
        if (!key.isEmpty()) {
            Query rows(db);
            QStringList same;
            // The expressions are repeated as text and the values are bound: columns A and B give
            // "A = :V0 AND B = :V1".
            for (int i = 0; i < columns.size(); ++i)
                same << QStringLiteral("%1 = :V%2").arg(columns[i]).arg(i);
            rows.sql() << "SELECT " + key + " FROM " + table + (where.isEmpty() ? " WHERE " : where + " AND ") + same.join(" AND ")
                              + " ORDER BY " + key;
            for (int i = 0; i < columns.size(); ++i)
                rows.paramByName(QStringLiteral("V%1").arg(i)).setValue(groups.field(i).value());
            rows.open();
            QStringList keys;
            for (; !rows.eof(); rows.next())
                keys << repeatedValueText(rows.field(0).value());
            line += QStringLiteral(": %1 %2").arg(key, keys.join(QStringLiteral(", ")));
        }
        repeated << line + QStringLiteral(")");
    }
    throw Error(QStringLiteral("A atualização %1 do banco de dados não foi aplicada: o índice único %2 não pode ser criado porque "
                               "%3 tem linhas repetidas em (%4). Corrija as linhas e atualize de novo.\n%5")
                    .arg(migration, st.indexName, table, st.indexColumns, repeated.join(QStringLiteral("\n"))));
}


} // namespace kavro::db
