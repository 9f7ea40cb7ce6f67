#pragma once
// KAVRO_MAT.PKG_TRIBUTACAO_ENTRADA: the tax lines of an inbound invoice generated from its items.
#include "platform/db/Database.h"

namespace kavro::dbpackages::PKG_TRIBUTACAO_ENTRADA {

// GERA_TRIBUTACAO_ITEM(sequencial_nota): replaces the invoice's tax lines (KAVRO_MAT.TRIBUTACAO_ENTRADA)
// of ORIGEM "A" (or none) by lines summed from its items (KAVRO_MAT.ITEM_ENTRADA); lines typed by the
// user ("M") stay as they are. One line per tax, taxation type, CFOP (Null a CFOP of its own) and rate
// of the items: type 1 ICMS from BASE_CALCULO_ICMS, ICMS and VALOR_ICMS_NFE; 2 IPI from
// BASE_CALCULO_IPI, IPI and VALOR_IPI_NFE (VALOR_IPI while that is Null or 0); 3 PIS and 4 COFINS from their base, ALIQUOTA_PERCENTUAL_ and
// VALOR_..._NFE (each value column falls back on the older VALOR_ICMS, VALOR_PIS, VALOR_COFINS).
// The taxation type is the one of the item's CST for that tax; without one, 1 (taxed) when the item
// credits a value, else 3 (other). BASE_CALCULO and IMPOSTO_CREDITADO are the sums. An item with
// neither base nor value adds no line. Keys from KAVRO_MAT.SQ_TRIBUTACAO_ENTRADA. Run twice, it gives
// the same lines. Does not commit.
void GERA_TRIBUTACAO_ITEM(const db::Database& db, double sequencialNota);

} // namespace kavro::dbpackages::PKG_TRIBUTACAO_ENTRADA
