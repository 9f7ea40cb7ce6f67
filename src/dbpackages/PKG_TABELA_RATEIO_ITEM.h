#pragma once
// KAVRO_GER.PKG_TABELA_RATEIO_ITEM: the financial distribution of an inbound invoice, or of one of
// its items, from an apportionment table.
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

// INCLUIR_DISTRIBUICAO_ENTRADA(p_id_tabela_rateio, p_codigo_almoxarifado, p_codigo_material,
// p_sequencial_nota_entrada): adds to the financial distribution of the invoice's item of that
// material and warehouse (KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA, keys from
// KAVRO_MAT.SQ_OBJETO_CUSTO_ITEM_ENTRADA; the first such item by key gives SEQUENCIAL_ITEM_ENTRADA)
// one row per item of the table (cost object and commitment) with its share of the item's balance:
// VALOR_TOTAL + DESPESAS_ACESSORIAS + VALOR_FRETE - DESCONTO_NOTA in cents of the item (Null counts
// 0) less what the rows of that invoice, material and warehouse already hold. Shares to the cent as
// INCLUIR_NOTA_ENTRADA_CUSTO, so the new rows add up to the balance. No item, no balance above 0 or a
// table without percentages adds nothing. Does not commit.
void INCLUIR_DISTRIBUICAO_ENTRADA(const db::Database& db, double idTabelaRateio, double codigoAlmoxarifado,
                                  double codigoMaterial, double sequencialNota);

} // namespace kavro::dbpackages::PKG_TABELA_RATEIO_ITEM
