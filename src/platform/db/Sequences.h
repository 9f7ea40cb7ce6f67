#pragma once
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"

#include <QString>

namespace kavro::db {

// The sequence does not exist.
class SequenceNotFound : public Error {
public:
    using Error::Error;
    ~SequenceNotFound() override;
};

// Next value of a sequence ("KAVRO_MAT.SQ_NOTA_ENTRADA"; a name without schema is in KAVRO).
// PostgreSQL: the server's sequence, outside any transaction (another session gets the next number
// at once). SQLite: a counter row advanced inside the current transaction; SQLite has one writer at a
// time, so while another connection's transaction holds the database this waits for the connection's
// busy timeout and then fails with a message saying so. No two connections get the same number.
// Throws SequenceNotFound for a sequence that does not exist; other failures pass as DatabaseError.
double nextSequenceValue(const Database& db, const QString& sequence);

} // namespace kavro::db
