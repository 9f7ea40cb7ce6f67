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
// transaction (busy or locked), a read-only file and a full disk get messages of their own.
DatabaseError driverError(const QSqlError& error, Backend backend, const QString& statement = {});

// Why a database could not be opened, in Portuguese, for the message that names the database: the
// drivers' usual failures (no password, authentication refused, connection refused, server not found,
// database or user missing, connection closed, time-out; on SQLite a file that cannot be opened, is
// read-only, on a full disk or no database), else a message that points to the log.
QString openingFailureReason(const QSqlError& error, Backend backend);

// The driver's own text of a failed opening, to the log on standard error (category "kavro.db") only,
// headed by `shown` (the database without its password) and with `password` masked should it be quoted.
void logOpeningFailure(const QSqlError& error, const QString& shown, const QString& password);

// SQLite refused the statement because another connection holds the database.
bool isSqliteBusy(const QSqlError& error);

// The statement was refused for a second row of the unique index `index` (named as in the schema
// files; both backends name it in their text: PostgreSQL always, SQLite for an index on an
// expression).
bool violatesUniqueIndex(const DatabaseError& error, const QString& index);

// The text of a driver error for a message: the server's, else the driver's.
QString driverErrorText(const QSqlError& error);

} // namespace kavro::db
