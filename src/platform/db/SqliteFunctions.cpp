/*
 * Replaces SQLite's ASCII-only UPPER and LOWER with Qt's Unicode case mapping and sets library and
 * connection options. The functions and the quoting options belong to one connection, so each new
 * one needs installSqliteFunctions after it opens.
 */
#include "platform/db/SqliteFunctions.h"

#include "platform/core/Exceptions.h"

#include <QSqlDriver>
#include <QString>
#include <QVariant>
#include <mutex>
#include <sqlite3.h>

namespace kavro::db {
namespace {

void caseFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool upper)
{
    // Null in gives Null out, as in Oracle.
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    // Read after the text: sqlite3_value_text may convert the value first (the number 12 becomes
    // "12", 2 bytes).
    const int bytes = sqlite3_value_bytes(argv[0]);
    const QString s = QString::fromUtf8(text, bytes);
    const QByteArray out = (upper ? s.toUpper() : s.toLower()).toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since `out` is freed on return.
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

void upperFn(sqlite3_context* c, int n, sqlite3_value** v) { caseFunction(c, n, v, true); }
void lowerFn(sqlite3_context* c, int n, sqlite3_value** v) { caseFunction(c, n, v, false); }

sqlite3* handleOf(QSqlDatabase& db)
{
    const QVariant v = db.driver()->handle();
    // The cast below is valid only for this exact type; another driver's handle gives null.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

} // namespace

void configureSqliteLibrary()
{
    static std::once_flag once;
    // sqlite3_config is not thread-safe, so threads arriving together wait for a single call.
    std::call_once(once, [] {
        // SQLITE_MISUSE when the library is already running: its defaults then stay
        sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
    });
}

void installSqliteFunctions(QSqlDatabase& db)
{
    sqlite3* h = handleOf(db);
    if (!h)
        throw Error(QStringLiteral("Conexão SQLite sem acesso ao manipulador nativo."));
    // SQLITE_DETERMINISTIC lets SQLite accept these functions in indexes on expressions and
    // compute constant calls once.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    if (sqlite3_create_function_v2(h, "upper", 1, flags, nullptr, upperFn, nullptr, nullptr, nullptr) != SQLITE_OK
        || sqlite3_create_function_v2(h, "lower", 1, flags, nullptr, lowerFn, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw Error(QStringLiteral("Não foi possível registrar UPPER/LOWER no SQLite."));
    // A double-quoted name is always an identifier, as in Oracle: a misspelt column is an error,
    // never a text literal.
    sqlite3_db_config(h, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(h, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
}

} // namespace kavro::db
