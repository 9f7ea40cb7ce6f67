#pragma once
// Fault injection of the statement layer, for tests: always compiled, off until a test arms it.
// Armed with N on a connection, the Nth statement sent to the server from then on is not sent and
// fails as a lost connection does: the driver's connection error, raised through the same path as a
// real one (DatabaseError, PostgreSQL's "server closed the connection unexpectedly" text), and the
// hook is disarmed. Every statement the layer sends counts: the dataset's statements, native ones,
// sequences, table locks, the start of a transaction and its commit or savepoint release; a rollback
// never fails, so that the caller's error path runs as it would after a real loss.
#include "platform/db/Backend.h"

#include <QSqlError>
#include <optional>

namespace kavro::db {

class Database;

class StatementFaults {
public:
    // The nth statement sent on the connection from now on fails (n >= 1).
    static void arm(const Database& db, int n);
    static void disarm(const Database& db);
    static bool armed(const Database& db);
    // Whether the armed fault was raised since the last arm().
    static bool fired(const Database& db);
    // Statements sent (or failed by the hook) since the last arm().
    static int sent(const Database& db);
};

// Arms the hook while it lives; disarmed when it goes.
class ScopedStatementFault {
public:
    ScopedStatementFault(const Database& db, int n);
    ~ScopedStatementFault();
    ScopedStatementFault(const ScopedStatementFault&) = delete;
    ScopedStatementFault& operator=(const ScopedStatementFault&) = delete;
    bool fired() const;

private:
    const Database& db_;
};

// For the layer: counts one statement about to be sent; the driver error of a lost connection when
// it is the armed one.
std::optional<QSqlError> statementFault(const Database& db);
// The error a driver reports for a connection lost during a statement.
QSqlError lostConnectionError(Backend backend);

} // namespace kavro::db
