#pragma once
// PostgreSQL gathers no planner statistics of a temporary table by itself (autovacuum never reads
// one), so a session table filled with thousands of keys (the IN-list table) was planned as a few
// rows whatever it held, and a selection through it read it once a row of the other side. Each
// connection counts the rows it writes into its session tables and analyses a table before the next
// statement that reads it, once those rows are many against what it held at its last analysis.
#include <QHash>
#include <QString>
#include <vector>

namespace kavro::db {

class Database;

// The session tables a translated PostgreSQL text names ("pg_temp.clausula_in"), each once, and
// what the statement does to the first.
struct SessionTableUse {
    enum class Verb { Reads, Inserts, Deletes, Updates };
    std::vector<QString> tables;
    Verb first = Verb::Reads;
};
SessionTableUse sessionTablesOf(const QString& translated);

// Rows written since the last analysis, a table of the connection.
class SessionTableStats {
public:
    // Before the statement runs: analyses the tables it reads that were written enough since.
    void beforeRunning(const Database& db, const SessionTableUse& use);
    // After it ran and changed `rows` rows.
    void afterRunning(const SessionTableUse& use, qint64 rows);

private:
    struct Rows {
        qint64 held = 0;      // rows in the table at the last analysis, as counted here
        qint64 net = 0;       // inserted less deleted since
        qint64 changed = 0;   // inserted, deleted or updated since
    };
    QHash<QString, Rows> tables_;
};

} // namespace kavro::db
