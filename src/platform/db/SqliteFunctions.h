#pragma once
#include <QSqlDatabase>

namespace kavro::db {

// What SQLite takes for the whole process, set once before its first connection opens (a no-op
// when the library was started before): no bulk of page-cache memory taken up front per cache.
// Each temporary b-tree a statement builds (a list of constants after IN, a sort, a window) has a
// page cache of its own, and the default bulk of 20 pages (some 90 KB) came from the heap and went
// back to it at every run of the statement; its pages are now taken one by one as they fill.
void configureSqliteLibrary();

// Registers on an open SQLite connection what Oracle has and SQLite lacks:
// UPPER and LOWER over all of Unicode.
void installSqliteFunctions(QSqlDatabase& db);

} // namespace kavro::db
