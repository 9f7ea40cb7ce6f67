/*
 * Decides when a connection's temporary tables need an ANALYZE. The table names and the leading
 * verb are read from the translated text; that result goes to beforeRunning, which analyses what
 * the statement is about to read, and then to afterRunning, which adds the rows it changed. The
 * counters are keyed by the name as written, "pg_temp." included.
 */
#include "platform/db/SessionTableStats.h"

#include "platform/db/Database.h"
#include "platform/db/Schema.h"

#include <algorithm>

namespace kavro::db {

namespace {
// Fewer changed rows than this are planned well enough from the table's size alone.
constexpr qint64 kRowsWorthAnAnalysis = 200;
} // namespace

SessionTableUse sessionTablesOf(const QString& translated)
{
    static const QLatin1StringView prefix("pg_temp.");
    SessionTableUse use;
    if (!translated.contains(prefix))
        return use;
    // Comments go first, so a table named only in a comment is not counted and the words before
    // the first table are pure SQL.
    const QString text = stripSqlComments(translated);
    qsizetype first = -1;
    for (qsizetype at = text.indexOf(prefix); at >= 0; at = text.indexOf(prefix, at + 1)) {
        qsizetype end = at + prefix.size();
        while (end < text.size() && (text.at(end).isLetterOrNumber() || text.at(end) == u'_'))
            ++end;
        const QString table = text.mid(at, end - at);
        if (first < 0)
            first = at;
        if (std::find(use.tables.begin(), use.tables.end(), table) == use.tables.end())
            use.tables.push_back(table);
    }
    if (first < 0)
        return use;
    // the words before the first session table: "INSERT INTO", "DELETE FROM", "UPDATE"
    const QString head = text.left(first).simplified().toUpper();
    if (head == QLatin1String("INSERT INTO"))
        use.first = SessionTableUse::Verb::Inserts;
    else if (head == QLatin1String("DELETE FROM") || head == QLatin1String("DELETE"))
        use.first = SessionTableUse::Verb::Deletes;
    else if (head == QLatin1String("UPDATE"))
        use.first = SessionTableUse::Verb::Updates;
    return use;
}

void SessionTableStats::beforeRunning(const Database& db, const SessionTableUse& use)
{
    // a write of the first table reads only the others (an INSERT ... SELECT, a list's key filter)
    const size_t from = use.first == SessionTableUse::Verb::Reads ? 0 : 1;
    for (size_t i = from; i < use.tables.size(); ++i) {
        const auto it = tables_.find(use.tables[i]);
        // With 1000 rows held, 400 changed rows are too few (800 < 1000) and 500 are enough. A
        // table never analysed holds 0 here, so 200 changed rows suffice.
        if (it == tables_.end() || it->changed < kRowsWorthAnAnalysis || it->changed * 2 < it->held)
            continue;
        db.execNative(QStringLiteral("ANALYZE ") + use.tables[i]);
        it->held = std::max<qint64>(0, it->held + it->net);
        it->net = 0;
        it->changed = 0;
    }
}

void SessionTableStats::afterRunning(const SessionTableUse& use, qint64 rows)
{
    // Only the first table can be the written one. An update adds to `changed` alone, since it
    // leaves the row count as it was.
    if (use.first == SessionTableUse::Verb::Reads || rows <= 0)
        return;
    Rows& r = tables_[use.tables.front()];
    r.changed += rows;
    if (use.first == SessionTableUse::Verb::Inserts)
        r.net += rows;
    else if (use.first == SessionTableUse::Verb::Deletes)
        r.net -= rows;
}

} // namespace kavro::db
