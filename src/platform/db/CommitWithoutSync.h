#pragma once
// Runs `work` as one unit whose commit does not wait for the disk: written to the database's log at
// once, it reaches the disk with the next commit that waits (or the log's own flush). A crash of the
// machine (on PostgreSQL also of the server) may lose it, never reorder it: a later commit that
// waited made it durable too. For writes whose loss costs nothing (lines of progress written often)
// or that a commit which waits follows before anything leaves the machine. Inside an open
// transaction it is simply part of it; where the session's commits do not wait already
// (PostgreSQL's synchronous_commit off, read once a connection) it runs as it is, each statement
// committing by itself. Otherwise, when `work` throws, the unit is rolled back and the exception
// passes on. On SQLite the connection's setting (synchronous FULL) comes back on every path; when
// that fails after the commit, the work stays and db::FollowUpError (FollowUps.h) says so, and the
// connection's next statement outside a transaction puts the setting back first.
#include "platform/db/Database.h"

#include <functional>

namespace kavro::db {

void inTransactionWithoutSync(const Database& db, const std::function<void()>& work);

} // namespace kavro::db
