/*
 * Names a backend as text; any value but SQLite gives "PostgreSQL".
 */
#include "platform/db/Backend.h"

namespace kavro::db {

QString backendName(Backend b)
{
    return b == Backend::SQLite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
}

} // namespace kavro::db
