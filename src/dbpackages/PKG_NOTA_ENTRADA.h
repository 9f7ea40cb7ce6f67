#pragma once
// KAVRO_MAT.PKG_NOTA_ENTRADA: the inbound-invoice package. Its variables belong to the session of the
// connection (SessionContext::packageVariables).
#include "platform/db/Database.h"

namespace kavro::dbpackages::PKG_NOTA_ENTRADA {

// SET_NOTA_SUPRIMENTO(valor): sets the session's supplies-invoice flag (1 while the inbound-invoice
// workspace is open, 0 after). Touches no rows.
void SET_NOTA_SUPRIMENTO(const db::Database& db, double valor);
// The session's supplies-invoice flag; 0 until it is set.
double GET_NOTA_SUPRIMENTO(const db::Database& db);

} // namespace kavro::dbpackages::PKG_NOTA_ENTRADA
