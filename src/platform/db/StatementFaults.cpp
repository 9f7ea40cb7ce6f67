/*
 * Makes a chosen statement of a connection fail on purpose. The countdown, the fired flag and the
 * sent counter live in the connection's DatabaseState, so whoever arms the fault and the code that
 * sends statements meet there: arm sets them, and each call of statementFault moves them on until
 * one answers the error.
 */
#include "platform/db/StatementFaults.h"

#include "platform/db/Database.h"
#include "platform/db/DatabaseState.h"

namespace kavro::db {

void StatementFaults::arm(const Database& db, int n)
{
    DatabaseState* s = db.state();
    // Zero means off, so an n below 1 is raised to 1 and fails the very next statement.
    s->faultCountdown = qMax(1, n);
    s->faultFired = false;
    s->faultSent = 0;
}

void StatementFaults::disarm(const Database& db)
{
    // The fired flag and the sent counter stay, to be read after disarming.
    if (DatabaseState* s = db.state())
        s->faultCountdown = 0;
}

bool StatementFaults::armed(const Database& db) { return db.state() && db.state()->faultCountdown > 0; }
bool StatementFaults::fired(const Database& db) { return db.state() && db.state()->faultFired; }
int StatementFaults::sent(const Database& db) { return db.state() ? db.state()->faultSent : 0; }

// Keeps a reference to the Database, which must outlive this object.
ScopedStatementFault::ScopedStatementFault(const Database& db, int n) : db_(db) { StatementFaults::arm(db_, n); }
ScopedStatementFault::~ScopedStatementFault() { StatementFaults::disarm(db_); }
bool ScopedStatementFault::fired() const { return StatementFaults::fired(db_); }

QSqlError lostConnectionError(Backend backend)
{
    if (backend == Backend::PostgreSQL)
        return QSqlError(QStringLiteral("Unable to execute statement"),
                         QStringLiteral("server closed the connection unexpectedly\n"
                                        "\tThis probably means the server terminated abnormally\n"
                                        "\tbefore or while processing the request."),
                         QSqlError::ConnectionError);
    return QSqlError(QStringLiteral("Unable to execute statement"), QStringLiteral("disk I/O error"),
                     QSqlError::ConnectionError, QStringLiteral("10"));
}

std::optional<QSqlError> statementFault(const Database& db)
{
    DatabaseState* s = db.state();
    if (!s || s->faultCountdown <= 0)
        return std::nullopt;
    // Counted before the test, so the failing statement is included: armed with 3, two calls pass,
    // the third answers the error with faultSent at 3, and later calls neither fail nor count.
    ++s->faultSent;
    if (--s->faultCountdown > 0)
        return std::nullopt;
    s->faultFired = true;
    return lostConnectionError(s->backend);
}

} // namespace kavro::db
