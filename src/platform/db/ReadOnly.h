#pragma once
// Running SQL that users write themselves (the queries of a document model) without letting it write.
//
// isSingleQuery tells a text that is one query (SELECT, or WITH ... SELECT) from anything else: more
// than one statement, a statement that writes, changes the schema, locks rows or ends the transaction.
// ReadOnlyUnit is the guard that holds whatever the check missed: while it lives the connection
// writes nothing (on PostgreSQL a unit of work set read-only and rolled back at the end; on SQLite the
// connection's query_only switch), so a query that tries fails with the database's own error.
#include "platform/db/Database.h"

#include <QString>
#include <memory>

namespace kavro::db {

class Transaction;

// One SELECT or WITH query, optionally in parentheses and ended by one ";". Quotes and comments are
// read as such: a word inside a literal, a quoted name or a comment counts for nothing.
bool isSingleQuery(const QString& sql);

// A statement that answers rows and writes nothing by itself: SELECT or VALUES (optionally in
// parentheses), or a WITH whose statements are no INSERT, UPDATE, DELETE or MERGE ("FOR UPDATE"
// allowed). What a dataset's open() accepts before it runs anything.
bool answersRows(const QString& sql);

class ReadOnlyUnit {
public:
    explicit ReadOnlyUnit(const Database& db);
    ~ReadOnlyUnit();
    ReadOnlyUnit(const ReadOnlyUnit&) = delete;
    ReadOnlyUnit& operator=(const ReadOnlyUnit&) = delete;

private:
    Database db_;
    std::unique_ptr<Transaction> unit_;   // PostgreSQL
    bool restoreWritable_ = false;        // SQLite: query_only was off before
};

} // namespace kavro::db
