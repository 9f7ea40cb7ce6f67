#pragma once
// The error of a failed driver call as the layer raises it: a message a user can read, the
// driver's own text kept in raw() for the technical details.
#include "platform/core/Exceptions.h"
#include "platform/db/Backend.h"

#include <QSqlError>
#include <QString>

namespace kavro::db {

// The message: the server's text; the driver's when the server gave none (SQLite answers "not an
// error" for what only the driver refused). On SQLite a database held by another session's
// transaction (busy or locked) gets a message of its own.
DatabaseError driverError(const QSqlError& error, Backend backend, const QString& statement = {});

// SQLite refused the statement because another connection holds the database.
bool isSqliteBusy(const QSqlError& error);

// The statement was refused for a second row of the unique index `index` (named as in the schema
// files; both backends name it in their text: PostgreSQL always, SQLite for an index on an
// expression).
bool violatesUniqueIndex(const DatabaseError& error, const QString& index);

// The text of a driver error for a message: the server's, else the driver's.
QString driverErrorText(const QSqlError& error);

} // namespace kavro::db
