#include "platform/db/Transaction.h"

#include "platform/core/Exceptions.h"
#include "platform/db/DatabaseState.h"
#include "platform/db/DriverError.h"

#include <QSqlError>

namespace kavro::db {

Transaction::Transaction(const Database& db) : db_(db)
{
    DatabaseState* s = db_.state();
    if (s->depth == 0) {
        QSqlDatabase q = db_.qt();
        if (!q.transaction()) {
            const DatabaseError e = driverError(q.lastError(), db_.backend());
            throw DatabaseError(QStringLiteral("Não foi possível iniciar a transação: %1").arg(e.message()), e.raw());
        }
    } else {
        savepoint_ = QStringLiteral("kavro_sp_%1").arg(++s->savepointCounter);
        db_.execNative("SAVEPOINT " + savepoint_);
    }
    ++s->depth;
}

Transaction::~Transaction()
{
    if (!done_) {
        try {
            finish(false);
        } catch (...) {
            // A destructor must not throw; the connection's error stays for the next statement.
        }
    }
}

void Transaction::commit() { finish(true); }
void Transaction::rollback() { finish(false); }

void Transaction::finish(bool commit)
{
    if (done_)
        throw Error(QStringLiteral("Transação já encerrada."));
    done_ = true;
    DatabaseState* s = db_.state();
    --s->depth;
    if (!savepoint_.isEmpty()) {
        if (commit) {
            db_.execNative("RELEASE SAVEPOINT " + savepoint_);
        } else {
            db_.execNative("ROLLBACK TO SAVEPOINT " + savepoint_);
            db_.execNative("RELEASE SAVEPOINT " + savepoint_);
        }
        return;
    }
    QSqlDatabase q = db_.qt();
    bool committed = false;
    QSqlError failure;
    if (commit) {
        committed = q.commit();
        if (!committed) {
            failure = q.lastError();
            q.rollback();
        }
    } else {
        q.rollback();
    }
    // Work held for the end of the transaction (audit rows, ...) learns how it ended.
    auto callbacks = std::move(s->afterOutermost);
    s->afterOutermost.clear();
    for (auto& fn : callbacks)
        fn(committed);
    if (commit && !committed)
        throw driverError(failure, db_.backend());
}

} // namespace kavro::db
