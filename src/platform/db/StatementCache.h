#pragma once
// The prepared statements of one connection, kept for reuse: a statement run again on the
// connection is bound anew instead of being compiled again (SQLite's parser and code generator,
// PostgreSQL's PREPARE round trip and planning).
//
// - Keyed by the text sent to the driver (the translated text). Only idle statements are kept: a
//   statement is taken out while it runs and given back when its rows are read, so two datasets
//   running one text at the same time each have their own.
// - Bounded: the least recently used goes when the cache is full.
// - Emptied when the connection closes, when the datasets of a database name move to another
//   connection (DBSync), and when a statement of the layer changes the schema; a statement that the
//   driver reports as stale is prepared again once (see QueryStatement.cpp).
// - The translations of the system's SQL (logical text and the types of its parameters → the text
//   sent and its slots) are kept beside them, so a dataset opened again translates nothing.
#include "platform/db/PostgresRows.h"
#include "platform/db/SqlTranslator.h"

#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <vector>
#include <iterator>
#include <list>
#include <memory>
#include <utility>

struct sqlite3_stmt;

namespace kavro::db {

// A map of bounded size that forgets its least recently used entry first. A value checked out
// leaves its entry in place, vacant, until it is put back: a statement run again and again takes
// and gives back no memory.
template <typename V>
class LruCache {
public:
    explicit LruCache(size_t capacity) : capacity_(capacity) {}

    // The value of the key, now the most recent; null when absent.
    V* find(const QString& key)
    {
        const auto it = locate(key);
        if (it == entries_.end() || it->vacant)
            return nullptr;
        entries_.splice(entries_.begin(), entries_, it);
        return &it->value;
    }
    // Removes the key's value and answers it; a default value when absent.
    V take(const QString& key)
    {
        const auto it = locate(key);
        if (it == entries_.end())
            return V{};
        V v{};
        if (!it->vacant) {
            v = std::move(it->value);
            --filled_;
        }
        erase(it);
        return v;
    }
    // The key's value moved out, its entry kept vacant for the value's return by put; a default
    // value when absent.
    V checkOut(const QString& key)
    {
        const auto it = locate(key);
        if (it == entries_.end() || it->vacant)
            return V{};
        V v = std::move(it->value);   // what is left behind is moved from, to be assigned anew
        it->vacant = true;
        --filled_;
        return v;
    }
    // Stores the value under the key (replacing one there), the oldest going when full.
    void put(const QString& key, V value)
    {
        if (const auto it = locate(key); it != entries_.end()) {
            it->value = std::move(value);
            if (it->vacant) {
                it->vacant = false;
                ++filled_;
            }
            entries_.splice(entries_.begin(), entries_, it);
            return;
        }
        entries_.push_front(Entry{key, std::move(value), false});
        index_.insert(key, entries_.begin());
        ++filled_;
        while (entries_.size() > capacity_) {
            if (!entries_.back().vacant)
                --filled_;
            erase(std::prev(entries_.end()));
        }
    }
    void clear()
    {
        hinted_ = false;
        index_.clear();
        entries_.clear();
        filled_ = 0;
    }
    // The values held (vacant entries aside).
    size_t size() const { return filled_; }

private:
    struct Entry {
        QString key;
        V value;
        bool vacant = false;
    };
    using Iterator = typename std::list<Entry>::iterator;

    // The key's entry: the one found last when the key is that very text (the same characters in
    // memory: a statement run again), else looked up by its hash; end() when absent.
    Iterator locate(const QString& key)
    {
        if (hinted_ && hint_->key.constData() == key.constData() && hint_->key.size() == key.size())
            return hint_;
        const auto it = index_.constFind(key);
        if (it == index_.cend())
            return entries_.end();
        hint_ = *it;
        hinted_ = true;
        return hint_;
    }
    void erase(Iterator it)
    {
        if (hinted_ && hint_ == it)
            hinted_ = false;
        index_.remove(it->key);
        entries_.erase(it);
    }

    size_t capacity_;
    size_t filled_ = 0;
    std::list<Entry> entries_;   // most recent first
    QHash<QString, Iterator> index_;
    Iterator hint_{};
    bool hinted_ = false;
};

// What the cache did since the connection opened (tests and benchmarks read it).
struct StatementCacheStats {
    int prepared = 0;     // statements compiled by the driver
    int reused = 0;       // runs of a statement already prepared
    int cleared = 0;      // times the cache was emptied
    size_t idle = 0;      // statements kept now
};

// What a kept statement's result looks like: its columns' names and types (on SQLite those their
// declarations or the catalogue give, FieldType::Unknown for an expression), worked out once a
// statement. On SQLite it stands while SQLite has not compiled the statement again after a change
// of the schema (`reprepared`: SQLITE_STMTSTATUS_REPREPARE); on PostgreSQL (`reprepared` 0) while
// the statement is kept, since the server refuses to run one whose result a change would alter.
// -1: not known yet.
struct ResultShape {
    QStringList names;
    std::vector<FieldType> types;
    int reprepared = -1;
};

// A statement kept: Qt's driver's, or on PostgreSQL libpq's own (PostgresRows.h). On SQLite the
// statement behind the driver's, asked of the driver once (it stands until the driver's statement is
// prepared again or finalized, which only happens after it leaves the cache).
struct KeptStatement {
    std::unique_ptr<QSqlQuery> query;
    ResultShape shape;
    std::unique_ptr<PostgresStatement> postgres;
    sqlite3_stmt* sqlite = nullptr;
};

class StatementCache {
public:
    static constexpr size_t kStatements = 128;
    static constexpr size_t kTranslations = 256;

    StatementCache() : statements_(kStatements), translations_(kTranslations) {}

    // An idle statement prepared with this text, taken out of the cache; null when there is none.
    std::unique_ptr<QSqlQuery> take(const QString& text) { return takeKept(text).query; }
    KeptStatement takeKept(const QString& text);
    // A statement whose run ended (its rows read): kept for the next run of its text.
    void giveBack(const QString& text, std::unique_ptr<QSqlQuery> statement, ResultShape shape = {},
                  sqlite3_stmt* sqlite = nullptr);
    void giveBack(const QString& text, std::unique_ptr<PostgresStatement> statement, ResultShape shape);
    // Counts a statement compiled by the driver.
    void countPrepared() { ++stats_.prepared; }

    // The translation kept under `key` (the logical text and the signature of its parameters).
    const TranslatedSql* translation(const QString& key) { return translations_.find(key); }
    void keepTranslation(const QString& key, TranslatedSql t) { translations_.put(key, std::move(t)); }

    // Frees every statement kept (the translations stay: they depend on no connection).
    void clear();
    StatementCacheStats stats() const;

private:
    LruCache<KeptStatement> statements_;
    LruCache<TranslatedSql> translations_;
    StatementCacheStats stats_;
};

// Whether a statement changes the schema (CREATE, ALTER, DROP, ...): it is not kept, and the
// statements kept on its connection are freed after it runs.
bool changesSchema(const QString& sql);

} // namespace kavro::db
