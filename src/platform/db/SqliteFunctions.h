#pragma once
#include <QSqlDatabase>

namespace kavro::db {

// Registers on an open SQLite connection what Oracle has and SQLite lacks:
// UPPER and LOWER over all of Unicode.
void installSqliteFunctions(QSqlDatabase& db);

} // namespace kavro::db
