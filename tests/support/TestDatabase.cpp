#include "TestDatabase.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

#include <dlfcn.h>

namespace kavro::test {
namespace {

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

// The database layer's library this process runs, by its file's size and time: what the layer makes
// of the scripts changes only with it. Empty when it cannot be told.
QString platformBuild()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&db::ddlFor), &info) == 0 || info.dli_fname == nullptr)
        return {};
    const QFileInfo f(QString::fromLocal8Bit(info.dli_fname));
    return QStringLiteral("%1_%2").arg(f.size()).arg(f.lastModified().toMSecsSinceEpoch());
}

// Of the scripts and of what the layer makes of them, so that a change of either makes new templates.
// Worked out once a build of the layer (kept beside the templates: parsing and translating every
// script took a third of a small test's time), and once a process.
QString migrationsHash(bool includeDemo)
{
    static const auto hash = [](bool demo) {
        const std::vector<db::Migration> migrations = db::embeddedMigrations(demo);
        QCryptographicHash scripts(QCryptographicHash::Sha1);
        for (const auto& m : migrations) {
            scripts.addData(m.name.toUtf8());
            scripts.addData(m.script.toUtf8());
        }
        const QString build = platformBuild();
        const QString kept = templateFolder() + "/hash-" + QString::fromLatin1(scripts.result().toHex().left(12)) + "-"
                             + build + ".txt";
        if (!build.isEmpty()) {
            QFile f(kept);
            if (f.open(QIODevice::ReadOnly))
                if (const QString h = QString::fromLatin1(f.readAll()).trimmed(); h.size() == 12)
                    return h;
        }
        QCryptographicHash h(QCryptographicHash::Sha1);
        for (const auto& m : migrations) {
            h.addData(m.name.toUtf8());
            h.addData(m.script.toUtf8());
            if (m.demo)
                continue;
            for (const db::SchemaStatement& st : db::parseSchemaScript(m.script))
                for (db::Backend b : {db::Backend::SQLite, db::Backend::PostgreSQL})
                    h.addData(db::ddlFor(st, b).join('\n').toUtf8());
        }
        const QString result = QString::fromLatin1(h.result().toHex().left(12));
        if (!build.isEmpty()) {
            const QString tmp = kept + "." + uniqueName("tmp");
            QFile f(tmp);
            if (f.open(QIODevice::WriteOnly) && f.write(result.toLatin1()) == result.size()) {
                f.close();
                if (!QFile::rename(tmp, kept))   // another process wrote it first
                    QFile::remove(tmp);
            } else {
                QFile::remove(tmp);
            }
        }
        return result;
    };
    static const QString schema = hash(false);
    if (!includeDemo)
        return schema;
    static const QString withDemo = hash(true);
    return withDemo;
}

// The name of a template: its scripts and, for the demo, the day its rows are dated from.
QString templateKey(Contents contents)
{
    if (contents == Contents::Demo)
        return "demo_" + migrationsHash(true) + "_" + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    return migrationsHash(false);
}

// The migrated SQLite template of these contents, made once and kept beside the build; the demo's
// from the schema's.
QString sqliteTemplate(Contents contents)
{
    const QString path = templateFolder() + "/schema-" + templateKey(contents) + ".sqlite";
    if (QFile::exists(path))
        return path;
    const QString tmp = path + "." + uniqueName("tmp");
    if (contents == Contents::Demo && !QFile::copy(sqliteTemplate(Contents::Schema), tmp))
        throw Error("cannot copy the SQLite template to " + tmp);
    {
        const QString name = uniqueName("tpl_");
        db::Database d = db::Database::open("sqlite:" + tmp, name);
        db::migrate(d, db::embeddedMigrations(contents == Contents::Demo));
        d = db::Database();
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

bool pgDatabaseExists(QSqlDatabase& admin, const QString& name)
{
    QSqlQuery q(admin);
    q.prepare("SELECT 1 FROM pg_database WHERE datname = ?");
    q.addBindValue(name);
    q.exec();
    return q.next();
}

// The migrated PostgreSQL template of these contents; made once per server under an advisory lock
// (the caller's), the demo's from the schema's.
QString pgTemplateLocked(QSqlDatabase& admin, const PgServer& s, Contents contents)
{
    const QString tpl = "kavro_tpl_" + templateKey(contents);
    if (pgDatabaseExists(admin, tpl))
        return tpl;
    const QString from = contents == Contents::Demo ? pgTemplateLocked(admin, s, Contents::Schema) : QString();
    const QString building = tpl + "_build";
    adminExec(admin, "DROP DATABASE IF EXISTS " + building);
    adminExec(admin, "CREATE DATABASE " + building + (from.isEmpty() ? QString() : " TEMPLATE " + from + " STRATEGY FILE_COPY"));
    {
        // a migration that fails lets go of its session, so the next process can drop the
        // half-built database and show its own error
        const QString name = uniqueName("tpl_");
        db::Database d = db::Database::open(pgUrl(s, building), name);
        try {
            db::migrate(d, db::embeddedMigrations(contents == Contents::Demo));
        } catch (...) {
            d = db::Database();
            db::Database::close(name);
            throw;
        }
        d = db::Database();
        db::Database::close(name);
    }
    adminExec(admin, "ALTER DATABASE " + building + " RENAME TO " + tpl);
    return tpl;
}

QString pgTemplate(QSqlDatabase& admin, const PgServer& s, Contents contents)
{
    adminExec(admin, "SELECT pg_advisory_lock(724301)");
    QString tpl;
    try {
        tpl = pgTemplateLocked(admin, s, contents);
    } catch (...) {
        adminExec(admin, "SELECT pg_advisory_unlock(724301)");
        throw;
    }
    adminExec(admin, "SELECT pg_advisory_unlock(724301)");
    return tpl;
}

// The administrative session of this thread, kept for the process: the databases its tests create
// and drop all go through it (a session a statement cost the server a process start each, about as
// much as the statement itself). A session the server has closed is opened again.
QSqlDatabase adminSession(const PgServer& s, bool reopen)
{
    thread_local const QString name = uniqueName("admin_");
    QSqlDatabase admin = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false) : QSqlDatabase::addDatabase("QPSQL", name);
    if (reopen)
        admin.close();
    if (!admin.isOpen()) {
        admin.setHostName(s.host);
        admin.setPort(s.port);
        admin.setUserName(s.user);
        admin.setPassword(s.password);
        admin.setDatabaseName(s.database);
        if (!admin.open())
            throw Error("PostgreSQL: " + admin.lastError().text());
    }
    return admin;
}

template <typename F>
void withAdmin(const PgServer& s, F&& fn)
{
    QSqlDatabase admin = adminSession(s, false);
    QSqlQuery alive(admin);
    if (!alive.exec(QStringLiteral("SELECT 1")))
        admin = adminSession(s, true);
    fn(admin);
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

TestDatabase::TestDatabase(db::Backend backend, Contents contents) : backend_(backend), connection_(uniqueName("test_"))
{
    if (backend == db::Backend::SQLite) {
        file_ = QDir::tempPath() + "/" + uniqueName("kavro-test-") + ".sqlite";
        if (contents != Contents::Empty && !QFile::copy(sqliteTemplate(contents), file_))
            throw Error("cannot copy the SQLite template to " + file_);
        QFile::setPermissions(file_, QFile::ReadOwner | QFile::WriteOwner);
        url_ = "sqlite:" + file_;
    } else {
        const PgServer s = pgServer();
        pgDatabase_ = uniqueName("kt_").toLower();
        withAdmin(s, [&](QSqlDatabase& admin) {
            if (contents == Contents::Empty) {
                adminExec(admin, "CREATE DATABASE " + pgDatabase_);
                return;
            }
            const QString tpl = pgTemplate(admin, s, contents);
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
    database_ = std::make_unique<TestDatabase>(GetParam(), contents());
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
