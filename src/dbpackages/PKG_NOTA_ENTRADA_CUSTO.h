#pragma once
// KAVRO_MAT.PKG_NOTA_ENTRADA_CUSTO: the cost of an inbound invoice by payable title and by freight,
// spread over the invoice's cost objects. No routine commits.
#include "platform/db/Database.h"

namespace kavro::dbpackages::PKG_NOTA_ENTRADA_CUSTO {

// The spread (both routines): in proportion to the VALOR of the cost distribution of the invoice's
// items (KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA summed by cost object), with the invoice's
// CODIGO_EMPENHO; without one, all to the invoice's own CODIGO_OBJETO_CUSTO and CODIGO_EMPENHO. Shares to the cent, the rounding
// left to the largest share (rateiaCentavos), so the rows add up to the amount.

// GERA_CUSTO_TITULO_PAGAR(sequencial_nota, sequencial_titulo[, data_vencimento]): replaces the
// invoice's cost rows of the title (KAVRO_MAT.NOTA_ENTRADA_CUSTO, ORIGEM "T") and the title's own
// shares (KAVRO_FIN.CUSTO_TITULO_PAGAR, keys from KAVRO_FIN.SQ_CUSTO_TITULO_PAGAR) by the title's
// stored VALOR spread as above. The due date is accepted and read by nothing: neither row carries
// one. A title that does not exist leaves no row of it; an invoice that spreads nothing leaves the
// title's shares as they are.
void GERA_CUSTO_TITULO_PAGAR(const db::Database& db, double sequencialNota, double sequencialTitulo);
// GERA_CUSTO_NOTA_FRETE(sequencial_nota): replaces the invoice's freight cost rows (ORIGEM "F") by
// the sum of its freight rows (KAVRO_MAT.FRETE_NOTA_ENTRADA, VALOR_FRETE) spread as above; none when
// the sum is 0.
void GERA_CUSTO_NOTA_FRETE(const db::Database& db, double sequencialNota);

} // namespace kavro::dbpackages::PKG_NOTA_ENTRADA_CUSTO
