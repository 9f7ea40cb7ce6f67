#pragma once
// KAVRO_MAT.PKG_ITEM_ENTRADA_BEM_CIAP: the CIAP instalments of an inbound item's fixed asset.
#include "platform/db/Database.h"

namespace kavro::dbpackages::PKG_ITEM_ENTRADA_BEM_CIAP {

// GERAR_PARCELA_ITEM_ENTRADA(sequencial_item, numero_parcelas, valor_credito, valor_parcela): the
// item's instalments (KAVRO_MAT.ITEM_ENTRADA_BEM_CIAP, keys from KAVRO_MAT.SQ_ITEM_ENTRADA_BEM_CIAP)
// made anew: NUMERO_PARCELA 1 … numero_parcelas, each of valor_parcela (the credit over the count when
// it is 0) to 4 decimals, the last one taking what is left of the credit, so that they add up to it.
// Nothing but the removal for a count below 1. Does not commit.
void GERAR_PARCELA_ITEM_ENTRADA(const db::Database& db, double sequencialItem, double numeroParcelas, double valorCredito,
                                double valorParcela);

} // namespace kavro::dbpackages::PKG_ITEM_ENTRADA_BEM_CIAP
