#pragma once
// KAVRO_FIN.PKG_TITULO_RECEBER: rules of receivable titles kept in the database.
#include "platform/db/Database.h"

namespace kavro::dbpackages::PKG_TITULO_RECEBER {

// VALOR_ABERTO(sequencial_titulo_receber): what is still open of the receivable: its VALOR while it
// has no DATA_BAIXA, 0 once settled or when it does not exist. Statements read the same rule as the
// column VALOR_ABERTO of the view KAVRO_FIN.V_TITULO_RECEBER_ABERTO. Reads only.
double VALOR_ABERTO(const db::Database& db, double sequencialTituloReceber);

} // namespace kavro::dbpackages::PKG_TITULO_RECEBER
