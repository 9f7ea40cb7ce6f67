#pragma once
// Fresh databases for tests. SQLite always; PostgreSQL when KAVRO_TEST_DB names a server
// (postgresql://user:password@host:port/db). Each test gets a copy of a migrated template:
// a copied file on SQLite, CREATE DATABASE ... TEMPLATE on PostgreSQL. Templates are made once (a
// file beside the build, a database of the server) and remade when the scripts change.
#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace kavro::test {

bool postgresAvailable();

// Points the installation's settings at a file of its own while it lives (then back).
class ScopedSettingsFile {
public:
    ScopedSettingsFile();
    ~ScopedSettingsFile();
    ScopedSettingsFile(const ScopedSettingsFile&) = delete;
    ScopedSettingsFile& operator=(const ScopedSettingsFile&) = delete;

private:
    QString dir_;
    QByteArray previous_;
    bool hadPrevious_ = false;
};

// What a test's database holds when it is handed over: nothing; the schema; the schema and the
// demo rows as `--init` leaves them (dated from the day, so the template is the day's).
enum class Contents { Empty, Schema, Demo };

class TestDatabase {
public:
    explicit TestDatabase(db::Backend backend, Contents contents = Contents::Schema);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const db::Database& db() const { return db_; }
    const QString& connectionName() const { return connection_; }
    const QString& url() const { return url_; }
    // Opens a second connection to the same database (another session).
    db::Database openAnother(const QString& connectionName) const;

private:
    db::Backend backend_;
    QString connection_;
    QString url_;
    QString file_;           // SQLite
    QString pgDatabase_;     // PostgreSQL
    db::Database db_;
};

// A test run once per backend: TEST_P(Suite, Name) with `db()`, instantiated by KAVRO_DB_TEST_SUITE.
class DbTest : public ::testing::TestWithParam<db::Backend> {
protected:
    void SetUp() override;
    void TearDown() override;
    // What SetUp's database holds; a suite over the demo database answers Contents::Demo.
    virtual Contents contents() const { return Contents::Schema; }
    const db::Database& db() const { return database_->db(); }
    TestDatabase& database() { return *database_; }
    bool isPostgres() const { return GetParam() == db::Backend::PostgreSQL; }
    // Runs a statement of the system's SQL with no parameters.
    void exec(const QString& sql) const;
    // The rows a query of the system's SQL returns, each as its columns' texts joined by "|".
    QStringList linhas(const QString& sql) const { return linhas(db(), sql); }
    // The same on another connection.
    static QStringList linhas(const db::Database& d, const QString& sql);

private:
    std::unique_ptr<TestDatabase> database_;
};

std::string backendParamName(const ::testing::TestParamInfo<db::Backend>& info);

} // namespace kavro::test

namespace kavro::db {
// The backend in GoogleTest's messages: "SQLite", "PostgreSQL".
void PrintTo(Backend backend, std::ostream* os);
} // namespace kavro::db

#define KAVRO_DB_TEST_SUITE(Suite)                                                                          \
    INSTANTIATE_TEST_SUITE_P(Db, Suite,                                                                     \
                             ::testing::Values(::kavro::db::Backend::SQLite, ::kavro::db::Backend::PostgreSQL), \
                             ::kavro::test::backendParamName)
