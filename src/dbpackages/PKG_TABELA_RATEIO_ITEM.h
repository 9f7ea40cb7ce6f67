#pragma once
// KAVRO_GER.PKG_TABELA_RATEIO_ITEM: the financial distribution of an inbound invoice from an
// apportionment table.
#include "platform/db/Database.h"

namespace kavro::dbpackages::PKG_TABELA_RATEIO_ITEM {

// INCLUIR_NOTA_ENTRADA_CUSTO(p_id_tabela_rateio, p_sequencial_nota_entrada): adds to the invoice's
// distribution (KAVRO_MAT.NOTA_ENTRADA_CUSTO, ORIGEM "M", keys from KAVRO_MAT.SQ_NOTA_ENTRADA_CUSTO)
// one row per item of the table (KAVRO_GER.TABELA_RATEIO_ITEM: cost object and commitment) with the
// item's share of the invoice's VALOR_TOTAL: value x PERCENTUAL / the sum of the table's PERCENTUAL,
// to the cent, the cents left over on the largest share, so the rows add up to the value to the
// cent. A table without items, without percentages or an invoice without value adds nothing; an
// invoice that does not exist adds nothing. Does not commit.
void INCLUIR_NOTA_ENTRADA_CUSTO(const db::Database& db, double idTabelaRateio, double sequencialNota);

} // namespace kavro::dbpackages::PKG_TABELA_RATEIO_ITEM
