#pragma once
// Before a migration makes a unique index: rows that already repeat its values stop the migration,
// and its unit with it, with a message naming the repeated values and, by the table's key, the rows
// that hold them. Nothing of the migration is applied.
#include "platform/db/Database.h"
#include "platform/db/Schema.h"

#include <QString>
#include <QStringList>

namespace kavro::db {

// `st` is the unique index's statement, `columns` its columns (or expressions) one an entry.
void refuseRepeatedRows(const Database& db, const QString& migration, const SchemaStatement& st, const QStringList& columns);

} // namespace kavro::db
