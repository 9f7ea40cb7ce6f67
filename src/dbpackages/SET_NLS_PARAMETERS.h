#pragma once
// KAVRO.SET_NLS_PARAMETERS: sets the session's national-language parameters.
// Dates and numbers cross the database layer as typed values here, so on both backends this
// only fixes the server's date style (PostgreSQL) and touches no rows.
#include "platform/db/Database.h"

namespace kavro::dbpackages {

void SET_NLS_PARAMETERS(const db::Database& db);

} // namespace kavro::dbpackages
