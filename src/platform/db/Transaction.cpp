#include "platform/db/Transaction.h"
#include "platform/db/CommitWithoutSync.h"

#include "platform/core/Exceptions.h"
#include "platform/db/DatabaseState.h"
#include "platform/db/DriverError.h"
#include "platform/db/FollowUps.h"
#include "platform/db/StatementFaults.h"

#include <QSqlQuery>

#include <QSqlError>
#include <exception>

namespace kavro::db {

Transaction::Transaction(const Database& db) : db_(db)
{
    DatabaseState* s = db_.state();
    if (s->depth == 0) {
        resumeCommitSync(db_);
        QSqlDatabase q = db_.qt();
        const std::optional<QSqlError> fault = statementFault(db_);
        if (fault || !q.transaction()) {
            const DatabaseError e = driverError(fault ? *fault : q.lastError(), db_.backend());
            throw DatabaseError(QStringLiteral("Não foi possível iniciar a transação: %1").arg(e.message()), e.raw());
        }
    } else {
        // named by depth: one open at each depth, and the same few texts again and again (the
        // connection keeps them prepared)
        savepoint_ = QStringLiteral("kavro_sp_%1").arg(s->depth);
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
            // a rollback is never failed by the fault hook
            for (const QString& sql : {"ROLLBACK TO SAVEPOINT " + savepoint_, "RELEASE SAVEPOINT " + savepoint_}) {
                QSqlQuery native(db_.qt());
                if (!native.exec(sql))
                    throw driverError(native.lastError(), db_.backend(), sql);
            }
        }
        return;
    }
    QSqlDatabase q = db_.qt();
    bool committed = false;
    QSqlError failure;
    if (commit) {
        const std::optional<QSqlError> fault = statementFault(db_);
        committed = !fault && q.commit();
        if (!committed) {
            failure = fault ? *fault : q.lastError();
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

bool commitOpenTransaction(const Database& db)
{
    DatabaseState* s = db.state();
    if (s->depth == 0)
        return false;
    if (s->depth > 1)
        throw Error(QStringLiteral("Há uma unidade de trabalho em andamento na conexão: a transação não pode ser confirmada agora."));
    QSqlDatabase q = db.qt();
    const bool committed = q.commit();
    QSqlError failure;
    if (!committed) {
        failure = q.lastError();
        q.rollback();
    }
    // the waiters run as after any outermost end: outside a transaction
    s->depth = 0;
    auto callbacks = std::move(s->afterOutermost);
    s->afterOutermost.clear();
    // the owner's unit goes on in a transaction of its own again
    auto reabre = [&] {
        s->depth = 1;
        return db.qt().transaction();
    };
    try {
        for (auto& fn : callbacks)
            fn(committed);
    } catch (...) {
        reabre();
        throw;
    }
    if (!reabre()) {
        const DatabaseError e = driverError(db.qt().lastError(), db.backend());
        throw DatabaseError(QStringLiteral("Não foi possível iniciar a transação: %1").arg(e.message()), e.raw());
    }
    if (!committed)
        throw driverError(failure, db.backend());
    return true;
}

void inTransactionWithoutSync(const Database& db, const std::function<void()>& work)
{
    if (db.inTransaction()) {
        work();
        return;
    }
    if (db.backend() == Backend::PostgreSQL) {
        DatabaseState* s = db.state();
        if (!s->commitsWaitForDisk) {
            QSqlQuery q(db.qt());
            if (!q.exec(QStringLiteral("SHOW synchronous_commit")) || !q.next())
                throw driverError(q.lastError(), db.backend(), QStringLiteral("SHOW synchronous_commit"));
            s->commitsWaitForDisk = q.value(0).toString() != QLatin1String("off");
        }
        if (!*s->commitsWaitForDisk) {
            work();   // the session's commits do not wait already
            return;
        }
        Transaction t(db);
        db.execNative(QStringLiteral("SET LOCAL synchronous_commit = off"));   // ends with the transaction
        work();
        t.commit();
        return;
    }
    // the write-ahead log is synced again by the next commit that waits, which covers this one too
    std::exception_ptr failure;
    try {
        // SQLite takes the setting when it compiles the PRAGMA: even a failed one may have set it
        setSqliteCommitSync(db, false);
        Transaction t(db);
        work();
        t.commit();
    } catch (...) {
        failure = std::current_exception();
    }
    // on every path the connection's commits wait for the disk again; when that fails the next use
    // of the connection tries again before anything else
    std::exception_ptr restore;
    try {
        setSqliteCommitSync(db, true);
    } catch (...) {
        db.state()->commitSyncToResume = true;
        restore = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);   // the work's own failure is the one to report
    if (restore)
        FollowUps(QStringLiteral("Os dados foram gravados")).run(QStringLiteral("retorno da espera pela gravação em disco"), [&] {
            std::rethrow_exception(restore);
        });
}

} // namespace kavro::db
