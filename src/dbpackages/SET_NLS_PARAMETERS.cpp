/*
 * Issues a session-level SET on PostgreSQL and does nothing on another backend.
 */
#include "dbpackages/SET_NLS_PARAMETERS.h"

namespace kavro::dbpackages {

void SET_NLS_PARAMETERS(const db::Database& db)
{
    if (db.backend() == db::Backend::PostgreSQL)
        db.execNative("SET datestyle = 'ISO, DMY'");
}

} // namespace kavro::dbpackages
