#pragma once
// A dataset's statement on PostgreSQL run through libpq on the connection Qt's driver opened: the
// statement is prepared once with the extended protocol (PQprepare) and each run binds its values as
// parameters (PQexecPrepared), where Qt's driver sends a text "EXECUTE name (values)" that the server
// parses, analyses and coerces again at every run. The rows are read from libpq's result into the
// values Qt's driver would give (the same types, Nulls of the same types, the same texts), so what
// the dataset makes of them is unchanged.
//
// A value the driver would write otherwise than libpq's text form says it (a date and time, a time,
// a boolean, bytes for a slot that is no bytea, a number in exponent form) is not sent this way: such
// a run goes through Qt's driver (postgresBindable).
#include "platform/db/RowMemory.h"

#include <QByteArray>
#include <QPointer>
#include <QSqlError>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

class QSqlDatabase;
class QSqlQuery;
class QSqlDriver;
struct pg_conn;
struct pg_result;

namespace kavro::db {

// The libpq connection behind an open database of Qt's PostgreSQL driver; null for any other.
pg_conn* postgresConnection(const QSqlDatabase& db);

// The text with the driver's placeholders ('?', outside quotes and comments) numbered as
// PostgreSQL's ($1, $2, ...); `count` receives how many there are.
QString numberedPlaceholders(const QString& text, int* count);

// The value Qt's driver gives for a column's text in libpq's text form, for a column of type `oid`;
// `metaType` is the type the driver gives such a column (postgresMetaType).
QVariant postgresValue(const char* text, int length, unsigned oid);
int postgresMetaType(unsigned oid);

// The texts of the current row of a query of Qt's PostgreSQL driver put back as stored, where the
// driver's conversion dropped a leading byte order mark; `row` holds the driver's values of the row.
void keepDriverTextsWhole(const QSqlQuery& query, std::vector<QVariant>& row);

// Runs through libpq for a dataset on PostgreSQL (on unless a test turns it off to compare).
bool postgresStatementsEnabled();
void setPostgresStatementsEnabled(bool on);

class PostgresStatement {
public:
    // Prepares the text (with the driver's '?' placeholders) on the database's connection. Null when
    // the connection is not libpq's; null with `error` set when the server refuses the statement.
    static std::unique_ptr<PostgresStatement> prepare(const QSqlDatabase& db, const QString& text,
                                                      std::optional<QSqlError>& error);
    ~PostgresStatement();
    PostgresStatement(const PostgresStatement&) = delete;
    PostgresStatement& operator=(const PostgresStatement&) = delete;

    // Whether the statement can run now on that database with those values: the connection it was
    // prepared on, no other command in progress there, each value sent as the driver would send it.
    bool canRun(const QSqlDatabase& db, const std::vector<QVariant>& values) const;
    // Runs it; the error, worded as the driver words it, when the server refuses. `planWithValues`:
    // the text is sent with the values (the unnamed statement, the same parameter types), which the
    // server plans for those values, where the prepared statement may run a plan made for any value.
    std::optional<QSqlError> run(const std::vector<QVariant>& values, bool planWithValues = false);

    bool answersRows() const;
    int rowsAffected() const;
    // The result's columns: names as the server gives them, and the type the driver gives each one.
    QStringList columnNames() const { return names_; }
    std::vector<int> columnMetaTypes() const { return metaTypes_; }
    // The rows of the last run, each with room for `extra` more values (in a vector taken from
    // `memory` when one is given); the result is freed.
    std::vector<std::vector<QVariant>> takeRows(size_t extra, RowMemory* memory = nullptr);
    // Frees the last run's result.
    void finish();

private:
    PostgresStatement() = default;
    bool connected() const;

    QPointer<QSqlDriver> driver_;
    pg_conn* conn_ = nullptr;
    QByteArray name_;
    QByteArray sql_;
    std::vector<unsigned> paramTypes_;
    QStringList names_;
    std::vector<unsigned> oids_;
    std::vector<int> metaTypes_;
    pg_result* result_ = nullptr;
};

} // namespace kavro::db
