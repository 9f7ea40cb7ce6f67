#include "TestDatabase.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

namespace kavro::test {
namespace {

// Of the scripts and of what the layer makes of them, so that a change of either makes new templates.
QString schemaHash()
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (const auto& m : db::embeddedMigrations(false)) {
        h.addData(m.name.toUtf8());
        h.addData(m.script.toUtf8());
        for (const db::SchemaStatement& st : db::parseSchemaScript(m.script))
            for (db::Backend b : {db::Backend::SQLite, db::Backend::PostgreSQL})
                h.addData(db::ddlFor(st, b).join('\n').toUtf8());
    }
    return QString::fromLatin1(h.result().toHex().left(12));
}

QString uniqueName(const QString& prefix)
{
    return prefix + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

QString templateFolder()
{
    const QString dir = QString(KAVRO_BINARY_DIR) + "/test-templates";
    QDir().mkpath(dir);
    return dir;
}

// The migrated SQLite template of this schema, made once and kept beside the build.
QString sqliteTemplate()
{
    const QString path = templateFolder() + "/schema-" + schemaHash() + ".sqlite";
    if (QFile::exists(path))
        return path;
    const QString tmp = path + "." + uniqueName("tmp");
    {
        const QString name = uniqueName("tpl_");
        db::Database d = db::Database::open("sqlite:" + tmp, name);
        db::migrate(d, db::embeddedMigrations(false));
        db::Database::close(name);
    }
    if (!QFile::rename(tmp, path))  // another process made it first
        QFile::remove(tmp);
    return path;
}

struct PgServer {
    QString host, user, password, database;
    int port = 5432;
};

PgServer pgServer()
{
    const QUrl u(qEnvironmentVariable("KAVRO_TEST_DB"));
    return {u.host(), u.userName(), u.password(), u.path().mid(1), u.port(5432)};
}

QString pgUrl(const PgServer& s, const QString& database)
{
    QUrl u;
    u.setScheme("postgresql");
    u.setHost(s.host);
    u.setPort(s.port);
    u.setUserName(s.user);
    u.setPassword(s.password);
    u.setPath("/" + database);
    return u.toString();
}

void adminExec(QSqlDatabase& admin, const QString& sql)
{
    QSqlQuery q(admin);
    if (!q.exec(sql))
        throw Error("PostgreSQL: " + q.lastError().text() + " [" + sql + "]");
}

// The migrated PostgreSQL template of this schema; made once per server under an advisory lock.
QString pgTemplate(QSqlDatabase& admin, const PgServer& s)
{
    const QString tpl = "kavro_tpl_" + schemaHash();
    adminExec(admin, "SELECT pg_advisory_lock(724301)");
    try {
        QSqlQuery q(admin);
        q.prepare("SELECT 1 FROM pg_database WHERE datname = ?");
        q.addBindValue(tpl);
        q.exec();
        if (!q.next()) {
            const QString building = tpl + "_build";
            adminExec(admin, "DROP DATABASE IF EXISTS " + building);
            adminExec(admin, "CREATE DATABASE " + building);
            {
                // a migration that fails lets go of its session, so the next process can drop the
                // half-built database and show its own error
                const QString name = uniqueName("tpl_");
                db::Database d = db::Database::open(pgUrl(s, building), name);
                try {
                    db::migrate(d, db::embeddedMigrations(false));
                } catch (...) {
                    d = db::Database();
                    db::Database::close(name);
                    throw;
                }
                d = db::Database();
                db::Database::close(name);
            }
            adminExec(admin, "ALTER DATABASE " + building + " RENAME TO " + tpl);
        }
    } catch (...) {
        adminExec(admin, "SELECT pg_advisory_unlock(724301)");
        throw;
    }
    adminExec(admin, "SELECT pg_advisory_unlock(724301)");
    return tpl;
}

template <typename F>
void withAdmin(const PgServer& s, F&& fn)
{
    const QString name = uniqueName("admin_");
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase("QPSQL", name);
        admin.setHostName(s.host);
        admin.setPort(s.port);
        admin.setUserName(s.user);
        admin.setPassword(s.password);
        admin.setDatabaseName(s.database);
        if (!admin.open())
            throw Error("PostgreSQL: " + admin.lastError().text());
        try {
            fn(admin);
        } catch (...) {
            admin.close();
            admin = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw;
        }
        admin.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

bool postgresAvailable() { return !qEnvironmentVariableIsEmpty("KAVRO_TEST_DB"); }

ScopedSettingsFile::ScopedSettingsFile()
    : dir_(QDir::tempPath() + "/" + uniqueName("kavro-settings-")),
      previous_(qgetenv("KAVRO_SETTINGS")),
      hadPrevious_(qEnvironmentVariableIsSet("KAVRO_SETTINGS"))
{
    QDir().mkpath(dir_);
    qputenv("KAVRO_SETTINGS", (dir_ + "/kavro.ini").toUtf8());
}

ScopedSettingsFile::~ScopedSettingsFile()
{
    if (hadPrevious_)
        qputenv("KAVRO_SETTINGS", previous_);
    else
        qunsetenv("KAVRO_SETTINGS");
    QDir(dir_).removeRecursively();
}

TestDatabase::TestDatabase(db::Backend backend) : backend_(backend), connection_(uniqueName("test_"))
{
    if (backend == db::Backend::SQLite) {
        file_ = QDir::tempPath() + "/" + uniqueName("kavro-test-") + ".sqlite";
        if (!QFile::copy(sqliteTemplate(), file_))
            throw Error("cannot copy the SQLite template to " + file_);
        QFile::setPermissions(file_, QFile::ReadOwner | QFile::WriteOwner);
        url_ = "sqlite:" + file_;
    } else {
        const PgServer s = pgServer();
        pgDatabase_ = uniqueName("kt_").toLower();
        withAdmin(s, [&](QSqlDatabase& admin) {
            const QString tpl = pgTemplate(admin, s);
            adminExec(admin, "CREATE DATABASE " + pgDatabase_ + " TEMPLATE " + tpl + " STRATEGY FILE_COPY");
        });
        url_ = pgUrl(s, pgDatabase_);
    }
    db_ = db::Database::open(url_, connection_);
}

TestDatabase::~TestDatabase()
{
    db_ = db::Database();
    db::Database::close(connection_);
    if (!file_.isEmpty())
        QFile::remove(file_);
    if (!pgDatabase_.isEmpty()) {
        try {
            withAdmin(pgServer(), [&](QSqlDatabase& admin) {
                adminExec(admin, "DROP DATABASE IF EXISTS " + pgDatabase_ + " WITH (FORCE)");
            });
        } catch (...) {
        }
    }
}

db::Database TestDatabase::openAnother(const QString& connectionName) const
{
    return db::Database::open(url_, connectionName);
}

void DbTest::SetUp()
{
    if (GetParam() == db::Backend::PostgreSQL && !postgresAvailable())
        GTEST_SKIP() << "KAVRO_TEST_DB is not set";
    database_ = std::make_unique<TestDatabase>(GetParam());
}

void DbTest::TearDown() { database_.reset(); }

void DbTest::exec(const QString& sql) const
{
    db::Query q(db());
    q.sql() << sql;
    q.execSql();
}

QStringList DbTest::linhas(const db::Database& d, const QString& sql)
{
    db::Query q(d);
    q.sql() << sql;
    q.open();
    QStringList out;
    for (; !q.eof(); q.next()) {
        QStringList c;
        for (int i = 0; i < q.fieldCount(); ++i)
            c << q.field(i).asString();
        out << c.join('|');
    }
    return out;
}

std::string backendParamName(const ::testing::TestParamInfo<db::Backend>& info)
{
    return info.param == db::Backend::SQLite ? "SQLite" : "PostgreSQL";
}

} // namespace kavro::test

void kavro::db::PrintTo(Backend backend, std::ostream* os) { *os << kavro::test::backendParamName({backend, 0}); }
