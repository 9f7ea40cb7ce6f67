#pragma once
// KAVRO_MAT.PKG_TRIBUTACAO_ENTRADA: the tax lines of an inbound invoice generated from its items.
#include "platform/db/Database.h"

namespace kavro::dbpackages::PKG_TRIBUTACAO_ENTRADA {

// GERA_TRIBUTACAO_ITEM(sequencial_nota): replaces the invoice's tax lines (KAVRO_MAT.TRIBUTACAO_ENTRADA)
// of ORIGEM "A" by lines summed from its items (KAVRO_MAT.ITEM_ENTRADA); lines of any other origin
// (typed by the user, "M") stay as they are. One line per tax type and CFOP of the items
// (CODIGO_NATUREZA_OPERACAO, Null a CFOP of its own): type 1 ICMS from BASE_CALCULO_ICMS, ICMS and
// VALOR_ICMS; 2 IPI from BASE_CALCULO_IPI, IPI, VALOR_IPI; 3 PIS and 4 COFINS from their base, rate
// and value columns. BASE_CALCULO and IMPOSTO_CREDITADO are the sums; ALIQUOTA the rate the items
// share, else the credited value over the base (percent, four places), 0 without a base.
// CODIGO_TIPO_TRIBUTACAO 1 (taxed) with a credited value, else 3 (other). A type whose items have
// neither base nor value gets no line. Keys from KAVRO_MAT.SQ_TRIBUTACAO_ENTRADA. Run twice, it
// gives the same lines. Does not commit.
void GERA_TRIBUTACAO_ITEM(const db::Database& db, double sequencialNota);

} // namespace kavro::dbpackages::PKG_TRIBUTACAO_ENTRADA
