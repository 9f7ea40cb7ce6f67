#pragma once
// A unit of work on a connection. The outermost one is a real transaction; one opened while
// another is open is a savepoint of it, so a unit never commits or rolls back its caller's work.
// Host and plug-in share the tracker through the Database handle.
#include "platform/db/Database.h"

namespace kavro::db {

class Transaction {
public:
    explicit Transaction(const Database& db);
    ~Transaction();            // rolls back when neither commit() nor rollback() ran
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();
    bool isOutermost() const { return savepoint_.isEmpty(); }

private:
    void finish(bool commit);
    Database db_;
    QString savepoint_;
    bool done_ = false;
};

// Commits the work of the connection's open transaction and opens the next one in its place, so
// the unit that opened it goes on and ends as it would (its commit or rollback then covers only
// what follows). For a step that must start on committed data. Waiters of the transaction's end
// learn it was committed. Nothing happens when no transaction is open; while a unit nested in the
// open one is unfinished (a savepoint) it is refused with kavro::Error and nothing is committed.
// Returns whether a transaction was committed.
bool commitOpenTransaction(const Database& db);

// Runs `work` as one unit: committed when it returns, rolled back when it throws (and rethrown).
template <typename F>
auto inTransaction(const Database& db, F&& work)
{
    Transaction t(db);
    if constexpr (std::is_void_v<decltype(work())>) {
        work();
        t.commit();
    } else {
        auto r = work();
        t.commit();
        return r;
    }
}

} // namespace kavro::db
