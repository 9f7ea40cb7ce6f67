#pragma once
// Exclusive table locks of a unit of work, and locks on a name of the caller's own, with a bounded
// wait.
//
// lockTablesExclusive takes, inside the connection's open transaction, a lock that keeps every other
// session from writing the tables until that transaction ends (commit or rollback); plain reads
// go on. PostgreSQL: LOCK TABLE … IN EXCLUSIVE MODE. SQLite, which has one writer at a time: the
// database's write lock, taken at once, so that no other connection writes anything until the
// transaction ends.
//
// The wait for another session's lock is bounded: `wait`, else the setting
// "database/lock_timeout" (milliseconds, 5000 when unset). When it runs out the call fails with
// TableLockTimeout and the caller's transaction is left as it was, usable. Outside a transaction
// a lock would end at once, so the call is refused.
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"

#include <QStringList>
#include <chrono>
#include <optional>

namespace kavro::db {

// Another session held the lock longer than the wait.
class TableLockTimeout : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
    ~TableLockTimeout() override;
};

// Tables as the system's SQL names them ("KAVRO_MAT.NOTA_ENTRADA"); a name of any other form is
// refused (names are never taken from users' input).
void lockTablesExclusive(const Database& db, const QStringList& tables,
                         std::optional<std::chrono::milliseconds> wait = std::nullopt);

// A lock on a name (a document's identity within the company, say), taken inside the connection's
// open transaction and held until it ends: another session taking the same name waits for it, as
// above, while work on other names goes on. PostgreSQL: a transaction-level advisory lock on the
// name's hash (two names may share one, and then wait for each other). SQLite: the database's write
// lock, as above; taken by a transaction that has read since another session committed, it fails
// at once with TableLockTimeout (its reads are out of date: roll back and read again).
void lockNameExclusive(const Database& db, const QString& name, std::optional<std::chrono::milliseconds> wait = std::nullopt);

// The unit's writing begins now, before it reads: on SQLite the database's write lock, so that the
// wait above applies (a transaction that read first is refused at once when another session
// commits meanwhile); nothing on PostgreSQL, where each hold and row lock waits by itself. For a
// unit that will write whatever it reads, called as its first act.
void lockForWriting(const Database& db, std::optional<std::chrono::milliseconds> wait = std::nullopt);

// The wait of lockTablesExclusive when none is given.
std::chrono::milliseconds defaultLockWait();

} // namespace kavro::db
