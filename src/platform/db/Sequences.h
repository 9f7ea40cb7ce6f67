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
// PostgreSQL: the server's sequence. SQLite: a counter row advanced inside the current transaction.
// Throws SequenceNotFound for a sequence that does not exist; other failures pass as DatabaseError.
double nextSequenceValue(const Database& db, const QString& sequence);

} // namespace kavro::db
