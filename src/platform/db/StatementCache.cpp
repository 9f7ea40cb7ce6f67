/*
 * Lends prepared statements out for one run at a time and takes them back. takeKept moves a
 * statement out of the map, giveBack ends its run and stores it under the same text, and clear
 * drops what is idle. changesSchema judges a statement by its first word, without parsing the
 * rest.
 */
#include "platform/db/StatementCache.h"

namespace kavro::db {

KeptStatement StatementCache::takeKept(const QString& text)
{
    KeptStatement kept = statements_.checkOut(text);
    // A miss answers a value with both pointers null, so it is not counted as reuse.
    if (kept.query || kept.postgres)
        ++stats_.reused;
    return kept;
}

void StatementCache::giveBack(const QString& text, std::unique_ptr<QSqlQuery> statement, ResultShape shape, sqlite3_stmt* sqlite)
{
    if (!statement)
        return;
    statement->finish();   // idle: no result pending, no read lock held
    // When two runs of one text overlap, the second to come back replaces the first, which is
    // freed here.
    statements_.put(text, KeptStatement{std::move(statement), std::move(shape), nullptr, sqlite});
}

void StatementCache::giveBack(const QString& text, std::unique_ptr<PostgresStatement> statement, ResultShape shape)
{
    if (!statement)
        return;
    statement->finish();
    statements_.put(text, KeptStatement{nullptr, std::move(shape), std::move(statement)});
}

void StatementCache::clear()
{
    // A call that finds no idle statement leaves the counter as it was.
    if (statements_.size() > 0)
        ++stats_.cleared;
    statements_.clear();
}

StatementCacheStats StatementCache::stats() const
{
    StatementCacheStats s = stats_;
    s.idle = statements_.size();
    return s;
}

bool changesSchema(const QString& sql)
{
    // the first word after blanks and comments
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            while (i < n && sql.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed comment swallows the rest: the word is then empty and the answer false.
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    qsizetype j = i;
    while (j < n && sql.at(j).isLetter())
        ++j;
    const QStringView word = QStringView(sql).mid(i, j - i);
    for (const char* ddl : {"CREATE", "ALTER", "DROP"})
        if (word.compare(QLatin1String(ddl), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace kavro::db
