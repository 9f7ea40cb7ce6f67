#pragma once
// Internal state behind a Database handle.
#include "platform/db/Backend.h"
#include "platform/db/SessionContext.h"
#include "platform/db/SessionTableStats.h"
#include "platform/db/StatementCache.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace kavro::db {

struct DatabaseState {
    QString connectionName;
    Backend backend = Backend::SQLite;
    SessionContext session;
    bool closed = false;            // Database::close ran: the handle no longer reaches a connection
    int depth = 0;                  // open units of work of this connection
    std::vector<std::function<void(bool)>> afterOutermost;
    StatementCache statements;      // prepared statements kept for reuse (StatementCache.h)
    SessionTableStats sessionTables;   // PostgreSQL: rows written into the session tables (SessionTableStats.h)
    // PostgreSQL: whether the session's commits wait for the disk (synchronous_commit not off), read
    // once a connection by the first unit that would not wait (CommitWithoutSync.h).
    std::optional<bool> commitsWaitForDisk;
    // SQLite: a no-sync unit could not put synchronous back to FULL; the connection's next use tries
    // again before it sends anything (resumeCommitSync).
    bool commitSyncToResume = false;
    // Fault injection (StatementFaults.h): statements left until the armed one fails, 0 when off.
    int faultCountdown = 0;
    int faultSent = 0;
    bool faultFired = false;
};

class Database;

// SQLite: the connection's database in WAL mode, unless it is an empty file (nothing is written to a
// file that is no database yet; migrations call this again once they made it one).
void useWriteAheadLog(const Database& db);
// SQLite: whether a commit of the connection waits for the disk (synchronous FULL, the connection's
// setting) or leaves the write-ahead log to the next commit that does (NORMAL).
void setSqliteCommitSync(const Database& db, bool wait);
// SQLite: when a no-sync unit left synchronous at NORMAL, FULL again before the connection's next
// statement outside a transaction (a failure keeps it due and passes on, so that statement fails:
// the session never goes on at NORMAL unnoticed). Nothing otherwise.
void resumeCommitSync(const Database& db);

} // namespace kavro::db
