#pragma once
// KAVRO_MAT.PKG_LOTE_VALIDADE: the batches of an inbound item. No routine commits (the screens'
// blocks end with COMMIT).
#include "platform/db/Database.h"

namespace kavro::dbpackages::PKG_LOTE_VALIDADE {

// GERA_LOTE_VALIDADE(sequencial_item, codigo_material): for an item without any batch
// (KAVRO_MAT.LOTE_VALIDADE), one batch of the item's whole QUANTIDADE_UND in the material's own-unit
// product (the KAVRO_VEN.PRODUTO of the material in its CODIGO_UNIDADE_MEDIDA, the lowest key when
// several), key from KAVRO_MAT.SQ_LOTE_VALIDADE; expiry and manufacturer's batch number left empty
// for the user. Nothing when the item has a batch already, does not exist, has no quantity, or the
// material has no such product.
void GERA_LOTE_VALIDADE(const db::Database& db, double sequencialItem, double codigoMaterial);

} // namespace kavro::dbpackages::PKG_LOTE_VALIDADE
