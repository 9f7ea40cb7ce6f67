#pragma once
// KAVRO_MAT.PKG_ORDEM_COMPRA: the purchase-order package. Reads only.
#include "platform/db/Database.h"

#include <QString>

namespace kavro::dbpackages::PKG_ORDEM_COMPRA {

// CONCATENA_FORMA_PAGAMENTO(numero_ordem, ano_ordem): the payment forms agreed in the order's purchase
// process with the order's supplier (KAVRO_MAT.PAGAMENTO_COMPRA of the order's ANO_PROCESSO,
// NUMERO_PROCESSO and CODIGO_FORNECEDOR, each with the DESCRICAO of its KAVRO_MAT.FORMA_PAGAMENTO), by
// due date (then as recorded), joined by " / ". An empty text for an order that does not exist, has no
// process or no payment forms; a form without a description counts as an empty text.
QString CONCATENA_FORMA_PAGAMENTO(const db::Database& db, double numeroOrdem, double anoOrdem);

} // namespace kavro::dbpackages::PKG_ORDEM_COMPRA
