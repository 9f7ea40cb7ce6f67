#pragma once
// Runs `work` as one unit whose commit does not wait for the disk: written to the database's log at
// once, it reaches the disk with the next commit that waits (or the log's own flush). A crash of the
// machine (on PostgreSQL also of the server) may lose it, never reorder it: a later commit that
// waited made it durable too. For lines of progress written often whose loss costs nothing; the
// states they describe are committed as usual. Inside an open transaction it is simply part of it.
// Rolled back when `work` throws (and rethrown).
#include "platform/db/Database.h"

#include <functional>

namespace kavro::db {

void inTransactionWithoutSync(const Database& db, const std::function<void()>& work);

} // namespace kavro::db
