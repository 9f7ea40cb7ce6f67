#pragma once
// KAVRO_MAT.PKG_ORDEM_COMPRA_ENTREGUE: the purchase orders an inbound invoice delivered.
#include "platform/db/Database.h"

#include <QString>

namespace kavro::dbpackages::PKG_ORDEM_COMPRA_ENTREGUE {

// CONCATENA_ORDEM_COMPRA(sequencial_nota_entrada): the purchase orders linked to the invoice's
// items (KAVRO_MAT.ITEM_NOTA_ENTRADA_ORDEM_COMPRA), each once as "number/year", in order of year and
// number, joined by ", "; an empty text for an invoice without orders. Reads only.
QString CONCATENA_ORDEM_COMPRA(const db::Database& db, double sequencialNotaEntrada);

} // namespace kavro::dbpackages::PKG_ORDEM_COMPRA_ENTREGUE
