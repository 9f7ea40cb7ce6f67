#pragma once
// A handle on one open connection of the process, shared by the host and the plug-in.
// The connection itself is a QSqlDatabase; this adds what both sides must agree on: the backend,
// the session context, the transaction tracker and the column-type catalog.
#include "platform/db/Backend.h"
#include "platform/db/SessionContext.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace kavro::db {

class Catalog;
struct DatabaseState;
struct StatementCacheStats;

class Database {
public:
    Database() = default;

    // Opens a new connection named `connectionName` from a URL:
    //   sqlite:PATH, sqlite::memory:, postgresql://user[:password]@host[:port]/dbname
    // The password may also come from the environment (KAVRO_DB_PASSWORD) or the settings file.
    static Database open(const QString& url, const QString& connectionName);
    // The handle of a connection already opened in this process (by open()).
    static Database attach(const QString& connectionName);
    // Closes and removes a connection opened by open(); handles on it stop working.
    static void close(const QString& connectionName);
    // A database name that stands for a connection ("Data_Base"); names ignore case.
    static void setAlias(const QString& alias, const Database& db);
    static void removeAlias(const QString& alias);
    // The connection of a database name or alias.
    static Database named(const QString& name);

    bool isValid() const { return state_ != nullptr; }
    // False once the connection was closed: the handle then fails every statement with a message
    // saying so, even when a connection of the same name was opened since.
    bool isOpen() const;
    QString connectionName() const;
    QSqlDatabase qt() const;
    Backend backend() const;
    SessionContext& session() const;
    const Catalog& catalog() const;

    // Transactions (see Transaction.h): depth of the open units of work of the connection (shared by
    // every handle on it), 0 when none.
    int transactionDepth() const;
    bool inTransaction() const { return transactionDepth() > 0; }
    // Runs `fn(committed)` when the outermost transaction ends; at once (with true) when none is open.
    void afterTransaction(std::function<void(bool committed)> fn) const;

    // Runs a statement without parameters that is already in the backend's own dialect.
    void execNative(const QString& sql) const;

    // The prepared statements kept on the connection (StatementCache.h): freed all at once (the
    // datasets of a database name moving to another connection do it), and what the cache did.
    void releaseStatements() const;
    StatementCacheStats statementCacheStats() const;

    DatabaseState* state() const { return state_.get(); }
    bool operator==(const Database& o) const { return state_ == o.state_; }

private:
    explicit Database(std::shared_ptr<DatabaseState> s) : state_(std::move(s)) {}
    std::shared_ptr<DatabaseState> state_;
};

// Parsed form of a connection URL (the password is never part of toDisplayString()).
struct ConnectionUrl {
    Backend backend = Backend::SQLite;
    QString path;            // SQLite file, or ":memory:"
    QString host, user, password, database;   // a "password" parameter of the address is the password
    int port = 5432;
    QStringList unusedParameters;   // the names of the address's other parameters: none is read


    static ConnectionUrl parse(const QString& url);
    QString toDisplayString() const;
};

// The refusal of an address with a parameter this program does not read (Database::open raises it): names
// the parameter (when it is a plain word) and says where the password goes; never a parameter's value.
QString unusedParameterMessage(const ConnectionUrl& c);

// The settings' waits, in milliseconds: "database/sqlite_busy_timeout" (SQLite: how long a statement
// waits for another session's transaction) and "database/lock_timeout" (a row or table lock); 5000 each
// unless set.
int sqliteBusyTimeoutMs();
int lockTimeoutMs();

// A new SQLite database file: created empty, the owner's alone (0600), before SQLite opens it; its
// -journal and -wal files then take the same permissions. False when the file cannot be created.
bool createPrivateFile(const QString& path);

} // namespace kavro::db
