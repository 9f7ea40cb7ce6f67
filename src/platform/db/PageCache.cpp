#include "platform/db/PageCache.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/DriverError.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <sqlite3.h>

namespace kavro::db {

namespace {

sqlite3* handleForLargeWrite(const Database& db)
{
    const QVariant h = db.qt().driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

qint64 pragmaValue(const Database& db, const QString& pragma)
{
    QSqlQuery q(db.qt());
    if (!q.exec(QStringLiteral("PRAGMA ") + pragma))
        throw driverError(q.lastError(), db.backend(), QStringLiteral("PRAGMA ") + pragma);
    return q.next() ? q.value(0).toLongLong() : 0;
}

// cache_size as SQLite reads it: negative in KiB, positive in pages.
qint64 cacheBytes(qint64 cacheSize, qint64 pageSize) { return cacheSize < 0 ? -cacheSize * 1024 : cacheSize * pageSize; }

} // namespace

bool useSmallCache(qint64 cacheUsed, qint64 cacheCapacity, qint64 valueBytes)
{
    const qint64 small = qint64(kSqliteSmallCacheKiB) * 1024;
    if (cacheCapacity <= small)
        return false;
    // fresh memory the value would take, against the cached pages the smaller cache gives up
    const qint64 growth = std::min(valueBytes, std::max<qint64>(0, cacheCapacity - cacheUsed));
    const qint64 givenUp = std::max<qint64>(0, cacheUsed - small);
    return growth > givenUp;
}

LargeValueWrite::LargeValueWrite(const Database& db, qint64 bytes) : db_(db)
{
    if (db.backend() != Backend::SQLite)
        return;
    sqlite3* handle = handleForLargeWrite(db);
    if (!handle)
        return;
    int used = 0;
    int highest = 0;
    if (sqlite3_db_status(handle, SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0) != SQLITE_OK)
        return;
    // the write goes on with the connection's cache when any of this fails: the cache only makes it cheaper
    try {
        const qint64 cacheSize = pragmaValue(db, QStringLiteral("cache_size"));
        if (cacheSize == 0 || !useSmallCache(used, cacheBytes(cacheSize, pragmaValue(db, QStringLiteral("page_size"))), bytes))
            return;
        db.execNative(QStringLiteral("PRAGMA cache_size = -%1").arg(kSqliteSmallCacheKiB));
        restore_ = cacheSize;
    } catch (const Error&) {
        restore_ = 0;
    }
}

LargeValueWrite::~LargeValueWrite()
{
    if (restore_ == 0)
        return;
    try {
        db_.execNative(QStringLiteral("PRAGMA cache_size = %1").arg(restore_));
    } catch (const std::exception& e) {
        // the connection then keeps the small cache: slower lists, nothing lost
        qWarning("The page cache of the connection could not be set back: %s", e.what());
    }
}

} // namespace kavro::db
