#include "platform/db/TableLock.h"

#include "platform/core/Settings.h"
#include "platform/db/DriverError.h"
#include "platform/db/StatementFaults.h"
#include "platform/db/Transaction.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

namespace kavro::db {

TableLockTimeout::~TableLockTimeout() = default;

namespace {

QString tablesTimeoutMessage(const QString& tables)
{
    return QStringLiteral("Não foi possível bloquear %1: outra sessão está gravando nessas tabelas. "
                          "Tente de novo quando ela terminar.")
        .arg(tables);
}

QString nameTimeoutMessage(const QString& name)
{
    return QStringLiteral("Não foi possível bloquear %1: outra sessão o está gravando. Tente de novo quando ela terminar.").arg(name);
}

sqlite3* sqliteHandle(const Database& db)
{
    const QVariant h = db.qt().driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

// SQLite: any write statement takes the database's write lock for the rest of the transaction;
// this one changes nothing. The connection's busy timeout is the wait, set for this statement only.
void lockSqlite(const Database& db, const QString& timeout, std::chrono::milliseconds wait)
{
    sqlite3* handle = sqliteHandle(db);
    const int usual = sqliteBusyTimeoutMs();
    if (handle)
        sqlite3_busy_timeout(handle, int(wait.count()));
    QSqlQuery q(db.qt());
    if (const auto fault = statementFault(db)) {
        if (handle)
            sqlite3_busy_timeout(handle, usual);
        throw driverError(*fault, db.backend());
    }
    const bool ok = q.exec(QStringLiteral("UPDATE kavro__sequences SET value = value WHERE 0 = 1"));
    if (handle)
        sqlite3_busy_timeout(handle, usual);
    if (!ok) {
        if (isSqliteBusy(q.lastError()))
            throw TableLockTimeout(timeout, q.lastError().databaseText());
        throw driverError(q.lastError(), db.backend());
    }
}

// PostgreSQL: the lock is taken in a savepoint, so that a timeout leaves the caller's transaction
// usable; released, the savepoint hands its lock to the transaction. lock_timeout is set for this
// statement and put back.
void lockPostgres(const Database& db, const QString& timeout, std::chrono::milliseconds wait, const QString& lockSql,
                  const QVariant& lockValue = {})
{
    // The statement outlives the savepoint: after a failure the rollback comes first, and only then
    // can the server free the prepared statement.
    QSqlQuery q(db.qt());
    Transaction unit(db);
    if (const auto fault = statementFault(db))
        throw driverError(*fault, db.backend());
    // LOCK cannot be a prepared statement on the server: a text without a value runs as it is
    auto run = [&](const QString& sql, const QVariant& value = {}) {
        if (!value.isValid())
            return q.exec(sql);
        q.prepare(sql);
        q.addBindValue(value);
        return q.exec();
    };
    if (!run(QStringLiteral("SELECT current_setting('lock_timeout')")) || !q.next())
        throw driverError(q.lastError(), db.backend());
    const QString usual = q.value(0).toString();
    // lock_timeout 0 waits for ever: a wait of 0 is one millisecond
    if (!run(QStringLiteral("SELECT set_config('lock_timeout', ?, true)"),
             QString::number(qMax<qint64>(1, wait.count())) + QStringLiteral("ms")))
        throw driverError(q.lastError(), db.backend());
    if (!run(lockSql, lockValue)) {
        const QSqlError e = q.lastError();
        if (e.nativeErrorCode() == QLatin1String("55P03"))
            throw TableLockTimeout(timeout, e.databaseText());
        throw driverError(e, db.backend());
    }
    if (!run(QStringLiteral("SELECT set_config('lock_timeout', ?, true)"), usual))
        throw driverError(q.lastError(), db.backend());
    unit.commit();
}

void requireTransaction(const Database& db, const QString& what)
{
    if (!db.inTransaction())
        throw Error(QStringLiteral("O bloqueio de %1 precisa de uma transação aberta.").arg(what));
}

} // namespace

std::chrono::milliseconds defaultLockWait()
{
    return std::chrono::milliseconds(lockTimeoutMs());
}

void lockTablesExclusive(const Database& db, const QStringList& tables, std::optional<std::chrono::milliseconds> wait)
{
    static const QRegularExpression valid(R"(^[A-Za-z_][A-Za-z0-9_$#]*(\.[A-Za-z_][A-Za-z0-9_$#]*)?$)");
    if (tables.isEmpty())
        throw Error(QStringLiteral("Nenhuma tabela a bloquear."));
    for (const QString& t : tables)
        if (!valid.match(t).hasMatch())
            throw SqlTranslationError(QStringLiteral("Nome de tabela inválido no bloqueio: %1").arg(t));
    const QString what = tables.join(QStringLiteral(", "));
    requireTransaction(db, what);
    const std::chrono::milliseconds w = wait.value_or(defaultLockWait());
    if (db.backend() == Backend::SQLite) {
        lockSqlite(db, tablesTimeoutMessage(what), w);
        return;
    }
    QStringList names;
    for (const QString& t : tables)
        names << t.toLower();
    lockPostgres(db, tablesTimeoutMessage(what), w, QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(names.join(QStringLiteral(", "))));
}

void lockNameExclusive(const Database& db, const QString& name, std::optional<std::chrono::milliseconds> wait)
{
    if (name.trimmed().isEmpty())
        throw Error(QStringLiteral("Nenhum nome a bloquear."));
    requireTransaction(db, name);
    const std::chrono::milliseconds w = wait.value_or(defaultLockWait());
    if (db.backend() == Backend::SQLite)
        lockSqlite(db, nameTimeoutMessage(name), w);
    else
        lockPostgres(db, nameTimeoutMessage(name), w, QStringLiteral("SELECT pg_advisory_xact_lock(hashtextextended(?, 0))"), name);
}

void lockForWriting(const Database& db, std::optional<std::chrono::milliseconds> wait)
{
    requireTransaction(db, QStringLiteral("o banco de dados"));
    if (db.backend() == Backend::SQLite)
        lockSqlite(db, QStringLiteral("Não foi possível gravar agora: outra sessão está gravando no banco de dados. "
                                      "Tente de novo quando ela terminar."),
                   wait.value_or(defaultLockWait()));
}

} // namespace kavro::db
