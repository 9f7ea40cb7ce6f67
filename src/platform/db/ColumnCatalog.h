#pragma once
// The database's own catalogue of the columns of a table of the system's schemas, read as an Oracle
// catalogue gives it: one row per column, the name in capitals. PostgreSQL answers from
// information_schema.columns, SQLite from pragma_table_info of the flattened table. Schema, table
// and column names are bound, never spliced.
#include "platform/db/Database.h"

#include <QString>

namespace kavro::db {

class Query;

// Gives `query` the statement that lists the columns of SCHEMA.TABLE in their order, one column
// (the name in capitals) titled `caption`, and binds its parameters. The query stays closed.
void setColumnCatalogQuery(Query& query, const QString& schema, const QString& table, const QString& caption);

// Whether SCHEMA.TABLE has a column whose catalogue name (in capitals) equals `column` as given:
// a name typed in lower case is no column, as in an Oracle catalogue.
bool catalogHasColumn(const Database& db, const QString& schema, const QString& table, const QString& column);

} // namespace kavro::db
