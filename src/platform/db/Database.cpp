#include "platform/db/Database.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Settings.h"
#include "platform/db/DatabaseState.h"
#include "platform/db/DriverError.h"
#include "platform/db/PageCache.h"
#include "platform/db/StatementFaults.h"
#include "platform/db/Schema.h"
#include "platform/db/SqliteFunctions.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace kavro::db {
namespace {

QHash<QString, std::shared_ptr<DatabaseState>>& registry()
{
    static QHash<QString, std::shared_ptr<DatabaseState>> r;
    return r;
}

QHash<QString, std::shared_ptr<DatabaseState>>& aliases()
{
    static QHash<QString, std::shared_ptr<DatabaseState>> a;
    return a;
}

QString newSessionId() { return QUuid::createUuid().toString(QUuid::Id128).left(16).toUpper(); }

} // namespace

ConnectionUrl ConnectionUrl::parse(const QString& url)
{
    ConnectionUrl c;
    if (url.startsWith("sqlite:", Qt::CaseInsensitive)) {
        c.backend = Backend::SQLite;
        c.path = url.mid(7);
        if (c.path.startsWith("//"))
            c.path = c.path.mid(2);
        if (c.path.isEmpty())
            throw Error(QStringLiteral("Endereço de banco de dados inválido: informe o arquivo SQLite."));
        return c;
    }
    if (url.startsWith("postgresql://", Qt::CaseInsensitive) || url.startsWith("postgres://", Qt::CaseInsensitive)) {
        const QUrl u(url);
        if (!u.isValid() || u.host().isEmpty())
            throw Error(QStringLiteral("Endereço de banco de dados inválido."));
        c.backend = Backend::PostgreSQL;
        c.host = u.host();
        c.port = u.port(5432);
        c.user = u.userName(QUrl::FullyDecoded);
        c.password = u.password(QUrl::FullyDecoded);
        c.database = u.path().mid(1);
        // no option of the address is read: a password there is a password all the same (refused where
        // it must not go), any other would be dropped without a word
        for (const auto& [nome, valor] : QUrlQuery(u).queryItems(QUrl::FullyDecoded)) {
            if (nome.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0 && c.password.isEmpty())
                c.password = valor;
            else if (nome.compare(QLatin1String("password"), Qt::CaseInsensitive) != 0)
                c.unusedParameters << nome;
        }
        return c;
    }
    throw Error(QStringLiteral("Endereço de banco de dados não reconhecido (use sqlite:ARQUIVO ou postgresql://usuario@servidor/banco)."));
}

QString unusedParameterMessage(const ConnectionUrl& c)
{
    // the name only when it is a plain word: whatever else was written there may be a secret
    static const QRegularExpression palavra(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,39}$"));
    const QString nome = c.unusedParameters.value(0);
    const QString qual = palavra.match(nome).hasMatch() ? QStringLiteral("O parâmetro \"%1\"").arg(nome) : QStringLiteral("Um parâmetro");
    return QStringLiteral("%1 do endereço do banco de dados não é usado por este programa. Use %2 sem parâmetros; a senha do "
                          "PostgreSQL vai na variável de ambiente KAVRO_DB_PASSWORD ou em database/password no arquivo de "
                          "configurações (%3).")
        .arg(qual, c.toDisplayString(), settingsFilePath());
}

QString ConnectionUrl::toDisplayString() const
{
    if (backend == Backend::SQLite)
        return "sqlite:" + path;
    return QString("postgresql://%1@%2:%3/%4").arg(user, host).arg(port).arg(database);
}

int sqliteBusyTimeoutMs() { return timeoutSetting(QStringLiteral("database/sqlite_busy_timeout"), 5000); }

int lockTimeoutMs() { return timeoutSetting(QStringLiteral("database/lock_timeout"), 5000); }

bool createPrivateFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST;
    ::close(fd);
    return true;
}

Database Database::open(const QString& url, const QString& connectionName)
{
    const ConnectionUrl c = ConnectionUrl::parse(url);
    if (!c.unusedParameters.isEmpty())
        throw Error(unusedParameterMessage(c));
    if (QSqlDatabase::contains(connectionName))
        throw Error(QStringLiteral("A conexão %1 já está aberta.").arg(connectionName));

    if (c.backend == Backend::SQLite)
        configureSqliteLibrary();
    QSqlDatabase qdb = QSqlDatabase::addDatabase(c.backend == Backend::SQLite ? "QSQLITE" : "QPSQL", connectionName);
    if (c.backend == Backend::SQLite) {
        // the file holds the login hashes and the services' passwords
        if (c.path != QLatin1String(":memory:") && !QFileInfo::exists(c.path))
            createPrivateFile(c.path);
        qdb.setDatabaseName(c.path);
    } else {
        qdb.setHostName(c.host);
        qdb.setPort(c.port);
        qdb.setUserName(c.user);
        qdb.setDatabaseName(c.database);
        QString password = c.password;
        if (password.isEmpty())
            password = qEnvironmentVariable("KAVRO_DB_PASSWORD");
        if (password.isEmpty())
            password = setting("database/password").toString();
        qdb.setPassword(password);
    }
    auto refuse = [&](const QString& why, const QString& raw) {
        qdb = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        return DatabaseError(QStringLiteral("Não foi possível abrir o banco de dados %1: %2")
                                 .arg(c.toDisplayString(), why.trimmed()),
                             raw);
    };
    if (!qdb.open()) {
        // the driver's text (English, and it may quote the connection's options) goes only to the log
        const QSqlError error = qdb.lastError();
        logOpeningFailure(error, c.toDisplayString(), qdb.password());
        throw refuse(openingFailureReason(error, c.backend), {});
    }

    auto state = std::make_shared<DatabaseState>();
    state->connectionName = connectionName;
    state->backend = c.backend;
    state->session.sessionId = newSessionId();
    registry().insert(connectionName, state);
    Database db(state);
    try {
        if (c.backend == Backend::SQLite) {
            installSqliteFunctions(qdb);
            // SQLite has one writer at a time: a statement waits this long for another session's
            // transaction before it fails (milliseconds; the setting may raise it).
            const int wait = sqliteBusyTimeoutMs();
            db.execNative("PRAGMA case_sensitive_like = ON");
            db.execNative("PRAGMA foreign_keys = ON");
            db.execNative(QStringLiteral("PRAGMA busy_timeout = %1").arg(wait));
            useWriteAheadLog(db);
            setSqliteCommitSync(db, true);
            // pages kept in memory (KiB; the default 2 MiB rereads a list of some thousand invoices
            // from the file at every opening)
            db.execNative(QStringLiteral("PRAGMA cache_size = -%1").arg(kSqliteCacheKiB));
            // The session tables' rollback journal kept in memory: with the file journal every
            // statement that wrote into them (an IN-list filled key by key) wrote and truncated a
            // file, ten times the insert itself once the table had pages to reuse. They are lost with
            // the connection anyway; a rollback still takes their rows back.
            db.execNative("PRAGMA temp.journal_mode = MEMORY");
        } else {
            db.execNative("SET client_min_messages = warning");
            // a statement waits this long for a row or table another session holds, then fails
            // (milliseconds from "database/lock_timeout"; 0 would wait for ever)
            const int lockWait = lockTimeoutMs();
            db.execNative(QStringLiteral("SET lock_timeout = %1").arg(lockWait));
        }
        createSessionTables(db);
    } catch (const DatabaseError& e) {
        // Not a database of ours (a file of another kind, ...): nothing of the connection is kept.
        registry().remove(connectionName);
        state->statements.clear();
        state->closed = true;
        qdb.close();
        throw refuse(e.message(), e.raw());
    }
    return db;
}

void useWriteAheadLog(const Database& db)
{
    if (db.backend() != Backend::SQLite || db.inTransaction())
        return;
    // An empty file is no database yet: it stays untouched until migrations make it one.
    QSqlQuery pages(db.qt());
    if (!pages.exec(QStringLiteral("PRAGMA page_count")))
        throw driverError(pages.lastError(), db.backend(), QStringLiteral("PRAGMA page_count"));
    if (!pages.next() || pages.value(0).toLongLong() == 0)
        return;
    pages.finish();
    // Write-ahead log: a commit appends its pages to the "-wal" file beside the database and syncs it
    // once (with synchronous FULL a committed transaction survives a power loss, as with the rollback
    // journal); readers see the last commit while a writer works. The log is folded into the database
    // as it grows and when the last connection closes. The mode is kept in the file.
    db.execNative("PRAGMA journal_mode = WAL");
}

void setSqliteCommitSync(const Database& db, bool wait)
{
    db.execNative(wait ? QStringLiteral("PRAGMA synchronous = FULL") : QStringLiteral("PRAGMA synchronous = NORMAL"));
}

void resumeCommitSync(const Database& db)
{
    DatabaseState* s = db.state();
    if (!s || !s->commitSyncToResume || s->depth > 0)
        return;
    s->commitSyncToResume = false;   // the PRAGMA below is a statement of the connection too
    try {
        setSqliteCommitSync(db, true);
    } catch (...) {
        s->commitSyncToResume = true;
        throw;
    }
}

Database Database::attach(const QString& connectionName)
{
    auto it = registry().find(connectionName);
    if (it == registry().end())
        throw Error(QStringLiteral("Conexão de banco de dados desconhecida: %1").arg(connectionName));
    return Database(*it);
}

void Database::setAlias(const QString& alias, const Database& db) { aliases().insert(alias.toUpper(), db.state_); }

void Database::removeAlias(const QString& alias) { aliases().remove(alias.toUpper()); }

Database Database::named(const QString& name)
{
    auto it = aliases().find(name.toUpper());
    if (it != aliases().end())
        return Database(*it);
    return attach(name);
}

void Database::close(const QString& connectionName)
{
    for (auto it = aliases().begin(); it != aliases().end();) {
        if ((*it)->connectionName == connectionName)
            it = aliases().erase(it);
        else
            ++it;
    }
    if (auto it = registry().find(connectionName); it != registry().end()) {
        (*it)->statements.clear();   // before the driver closes: each holds a compiled statement
        (*it)->closed = true;
    }   // handles kept elsewhere fail instead of reaching a new connection of that name
    registry().remove(connectionName);
    {
        QSqlDatabase qdb = QSqlDatabase::database(connectionName, false);
        if (qdb.isOpen())
            qdb.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

QString Database::connectionName() const { return state_ ? state_->connectionName : QString(); }

QSqlDatabase Database::qt() const
{
    if (state_->closed)
        throw Error(QStringLiteral("A conexão %1 com o banco de dados foi fechada.").arg(state_->connectionName));
    return QSqlDatabase::database(state_->connectionName, false);
}

bool Database::isOpen() const { return state_ && !state_->closed; }

Backend Database::backend() const { return state_->backend; }

SessionContext& Database::session() const { return state_->session; }

const Catalog& Database::catalog() const { return Catalog::shared(); }

int Database::transactionDepth() const { return state_ ? state_->depth : 0; }

void Database::afterTransaction(std::function<void(bool)> fn) const
{
    if (state_->depth == 0)
        fn(true);
    else
        state_->afterOutermost.push_back(std::move(fn));
}

void Database::execNative(const QString& sql) const
{
    resumeCommitSync(*this);
    const bool schemaChange = changesSchema(sql);
    // PostgreSQL prepares only queries and writes (no SAVEPOINT, SET, LOCK): there a native text
    // runs as it is, which costs the server one parse either way
    if (backend() == Backend::SQLite && !schemaChange) {
        StatementCache& cache = state_->statements;
        std::unique_ptr<QSqlQuery> q = cache.take(sql);
        if (!q) {
            q = std::make_unique<QSqlQuery>(qt());
            cache.countPrepared();
            if (!q->prepare(sql))
                throw driverError(q->lastError(), backend(), sql);
        }
        if (const auto fault = statementFault(*this))
            throw driverError(*fault, backend(), sql);
        if (!q->exec())
            throw driverError(q->lastError(), backend(), sql);
        cache.giveBack(sql, std::move(q));
        return;
    }
    QSqlQuery q(qt());
    if (const auto fault = statementFault(*this))
        throw driverError(*fault, backend(), sql);
    if (!q.exec(sql))
        throw driverError(q.lastError(), backend(), sql);
    if (schemaChange)
        releaseStatements();
}

void Database::releaseStatements() const
{
    if (state_)
        state_->statements.clear();
}

StatementCacheStats Database::statementCacheStats() const { return state_ ? state_->statements.stats() : StatementCacheStats{}; }

} // namespace kavro::db
