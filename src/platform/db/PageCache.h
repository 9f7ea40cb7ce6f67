#pragma once
// The page cache of a SQLite connection: its size, and a smaller one for a write of a large value.
//
// While a LargeValueWrite lives, a SQLite connection whose page cache holds little writes through
// SQLite's small default cache (2 MiB) instead of its own 64 MiB: the pages of a large value (an
// attachment of a megabyte or more) then reuse the same few pages of memory instead of growing the
// cache into fresh memory page by page, whose first touch is most of what such a write costs the
// process. A cache that already holds more than the value would grow it by is left as it is, since
// shrinking it would give up pages the next lists read. The statements, what a commit makes durable and
// its syncs are the same either way. Nothing on PostgreSQL.
#include "platform/db/Database.h"

#include <QtGlobal>

namespace kavro::db {

// The page cache of every SQLite connection, in KiB.
inline constexpr int kSqliteCacheKiB = 65536;
// SQLite's own default, in KiB.
inline constexpr int kSqliteSmallCacheKiB = 2000;

class LargeValueWrite {
public:
    LargeValueWrite(const Database& db, qint64 bytes);
    ~LargeValueWrite();
    LargeValueWrite(const LargeValueWrite&) = delete;
    LargeValueWrite& operator=(const LargeValueWrite&) = delete;

    // Whether the small cache is in use (for the tests).
    bool smallCache() const { return restore_ != 0; }

private:
    Database db_;
    qint64 restore_ = 0;   // the cache_size to set back; 0: nothing changed
};

// What the rule above decides, from the bytes the connection's cache holds, its capacity and the
// value's size.
bool useSmallCache(qint64 cacheUsed, qint64 cacheCapacity, qint64 valueBytes);

} // namespace kavro::db
