#include "platform/db/SqliteRows.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlResult>
#include <sqlite3.h>

namespace kavro::db {
namespace {

QString sqliteText(sqlite3_stmt* stmt, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt, column));
}

// The value as Qt's driver reads it (its numbers as double, as the dataset asks of it).
QVariant sqliteDriverValue(sqlite3_stmt* stmt, int column, int kind)
{
    switch (kind) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(stmt, column)));
    }
    case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
    default: return QVariant(sqliteText(stmt, column));
    }
}

// The value of a column of a known type; the common pairs without the driver's value between.
QVariant sqliteFieldValue(sqlite3_stmt* stmt, int column, FieldType type)
{
    const int kind = sqlite3_column_type(stmt, column);
    if (kind == SQLITE_NULL)
        return QVariant(QMetaType::fromType<QString>());
    switch (type) {
    case FieldType::Integer:
        if (kind == SQLITE_INTEGER)
            return QVariant(qlonglong(sqlite3_column_int64(stmt, column)));
        break;
    case FieldType::Float:
        if (kind == SQLITE_FLOAT)
            return QVariant(sqlite3_column_double(stmt, column));
        break;
    case FieldType::String:
        if (kind == SQLITE_TEXT) {
            QString s = sqliteText(stmt, column);
            return s.isEmpty() ? QVariant() : QVariant(std::move(s));
        }
        break;
    case FieldType::Unknown: return sqliteDriverValue(stmt, column, kind);
    default: break;
    }
    return convert::toFieldValue(sqliteDriverValue(stmt, column, kind), type);
}

// A failed step, as the driver reports it. A generic SQLITE_ERROR tells its specific code only
// once the statement is reset.
QSqlError sqliteStepError(sqlite3_stmt* stmt, int rc)
{
    const int code = rc == SQLITE_ERROR ? sqlite3_reset(stmt) : rc;
    const QString message = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt)));
    if (rc != SQLITE_ERROR)
        sqlite3_reset(stmt);
    return QSqlError(QCoreApplication::translate("QSQLiteResult", "Unable to fetch row"), message,
                     QSqlError::ConnectionError, QString::number(code));
}

} // namespace

sqlite3_stmt* sqliteStatement(const QSqlQuery& q)
{
    const QVariant h = q.result() ? q.result()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt* const*>(h.constData());
}

SqliteRead readSqliteRows(sqlite3_stmt* stmt, const std::vector<FieldType>& types, size_t extra)
{
    SqliteRead out;
    const int columns = int(types.size());
    // the driver stepped the first row when it ran the statement; with none it reset the statement
    if (!sqlite3_stmt_busy(stmt))
        return out;
    for (;;) {
        std::vector<QVariant> row;
        row.reserve(size_t(columns) + extra);
        for (int i = 0; i < columns; ++i)
            row.push_back(sqliteFieldValue(stmt, i, types[size_t(i)]));
        out.rows.push_back(std::move(row));
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            continue;
        if (rc == SQLITE_DONE) {
            sqlite3_reset(stmt);   // as the driver does: the read ends here
        } else {
            out.rows.clear();
            out.error = sqliteStepError(stmt, rc);
        }
        return out;
    }
}

} // namespace kavro::db
