#pragma once
// The rows of a SELECT that Qt's SQLite driver has run, read through SQLite's own interface on the
// statement the driver holds: each value goes straight into the type of its field, without the
// driver's row cache and its copies, and its text is decoded by Qt from SQLite's UTF-8 instead of
// converted by SQLite to UTF-16 first.
//
// The values are those the driver would give and the dataset would then convert: a column of a
// known type holds what convert::toFieldValue makes of the driver's value; a column of no known
// type (an expression) holds the driver's value itself (integer, number, text, bytes), to be typed
// from the values afterwards. A Null is the driver's Null of text.
#include "platform/db/Field.h"
#include "platform/db/RowMemory.h"

#include <QSqlError>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

class QSqlQuery;
struct sqlite3_stmt;

namespace kavro::db {

// The SQLite statement behind a query of Qt's SQLite driver; null for any other.
sqlite3_stmt* sqliteStatement(const QSqlQuery& q);

// Runs a statement the driver has prepared, with the values bound in order as the driver binds them
// (texts as UTF-8), and steps its first row; answers the error, worded as the driver words it, when
// the run fails. The driver's own run would also read the columns' description and the first row
// into its cache, each time.
std::optional<QSqlError> runSqliteStatement(sqlite3_stmt* stmt, const std::vector<QVariant>& values);
// The names of the result's columns, as the driver gives them (without double quotes).
QStringList sqliteColumnNames(sqlite3_stmt* stmt);

// The row vectors of the datasets a thread let go, for its next results, up to 32 MiB: a list or
// search made anew at each opening reads into the memory the last one had, where with glibc's
// defaults the heap a result freed goes back to the system and each of its pages faults in again.
class SpareRows {
public:
    // The calling thread's; null while the thread ends.
    static SpareRows* ofThisThread();
    bool empty() const { return rows_.empty(); }
    // An empty vector with room for n values, one kept when there is one.
    std::vector<QVariant> take(size_t n);
    // Takes the vectors `memory` keeps, then a row's vector, while under the bound; the others go.
    void keep(RowMemory& memory);
    void keep(std::vector<QVariant>&& values);

private:
    std::vector<std::vector<QVariant>> rows_;
    size_t bytes_ = 0;
};

// Reads every row of a statement the driver (or runSqliteStatement) has just run (its first row is already stepped when
// there is one). `types` holds one type per column (FieldType::Unknown: the value as read); each row
// is made with room for `extra` more values, in a vector taken from `memory` when it keeps one, else
// from `spare`. A step that fails answers its error as the driver words it, and the rows read before
// it are dropped.
struct SqliteRead {
    std::vector<std::vector<QVariant>> rows;
    std::optional<QSqlError> error;
};
SqliteRead readSqliteRows(sqlite3_stmt* stmt, const std::vector<FieldType>& types, size_t extra, RowMemory* memory = nullptr,
                          SpareRows* spare = nullptr);

} // namespace kavro::db
