/*
 * Accepts the call for an inbound invoice and returns without running any statement.
 */
#include "dbpackages/PKG_ORDEM_TRANSFERENCIA.h"

namespace kavro::dbpackages::PKG_ORDEM_TRANSFERENCIA {

void ATUALIZA_QTDE_CX_NOTA_ENTRADA(const db::Database& db, double sequencialNotaEntrada)
{
    Q_UNUSED(db);
    Q_UNUSED(sequencialNotaEntrada);
}

} // namespace kavro::dbpackages::PKG_ORDEM_TRANSFERENCIA
