#pragma once
// KAVRO_PCP.PKG_ORDEM_TRANSFERENCIA: the plant's transfer orders between its units (production
// planning). Only the call the inbound-invoice import makes lives here.
#include "platform/db/Database.h"

namespace kavro::dbpackages::PKG_ORDEM_TRANSFERENCIA {

// ATUALIZA_QTDE_CX_NOTA_ENTRADA(p_sequencial_nota_entrada): brings the box quantities of the transfer
// orders the inbound invoice feeds up to date. The orders' bookkeeping belongs to production planning,
// which is not built here: the stand-in touches no rows. Whatever it grows into, it leaves the invoice,
// its items, titles and referenced documents in place, and it runs inside the caller's unit of work
// (no commit).
void ATUALIZA_QTDE_CX_NOTA_ENTRADA(const db::Database& db, double sequencialNotaEntrada);

} // namespace kavro::dbpackages::PKG_ORDEM_TRANSFERENCIA
