#pragma once
// KAVRO_GER.PKG_TABELA_RATEIO_ITEM: the financial distribution of an inbound invoice or of a payable
// title, or of one of the invoice's items, from an apportionment table.
#include "platform/db/Database.h"

namespace kavro::dbpackages::PKG_TABELA_RATEIO_ITEM {

// The spread of both routines: one row per item of the table (KAVRO_GER.TABELA_RATEIO_ITEM with a
// PERCENTUAL above 0: cost object and commitment) with the item's share of the value: value x
// PERCENTUAL / the sum of the table's PERCENTUAL, to the cent, the cents left over on the largest
// share (rateiaCentavos), so the rows add up to the value to the cent. A table without items or
// percentages, a value of 0 or a row that does not exist writes nothing. Neither commits.

// INCLUIR_NOTA_ENTRADA_CUSTO(p_id_tabela_rateio, p_sequencial_nota_entrada): adds to the invoice's
// distribution (KAVRO_MAT.NOTA_ENTRADA_CUSTO, ORIGEM "M", keys from KAVRO_MAT.SQ_NOTA_ENTRADA_CUSTO)
// the spread of the invoice's VALOR_TOTAL.
void INCLUIR_NOTA_ENTRADA_CUSTO(const db::Database& db, double idTabelaRateio, double sequencialNota);

// INCLUIR_CUSTO_TITULO_PAGAR(p_id_tabela_rateio, p_sequencial_titulo_pagar): replaces the title's
// shares (KAVRO_FIN.CUSTO_TITULO_PAGAR, keys from KAVRO_FIN.SQ_CUSTO_TITULO_PAGAR) by the spread of
// the title's VALOR. A table that spreads nothing leaves the title's shares as they are.
void INCLUIR_CUSTO_TITULO_PAGAR(const db::Database& db, double idTabelaRateio, double sequencialTitulo);

// INCLUIR_DISTRIBUICAO_ENTRADA(p_id_tabela_rateio, p_codigo_almoxarifado, p_codigo_material,
// p_sequencial_nota_entrada): adds to the financial distribution of the invoice's item of that
// material and warehouse (KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA, keys from
// KAVRO_MAT.SQ_OBJETO_CUSTO_ITEM_ENTRADA; the first such item by key gives SEQUENCIAL_ITEM_ENTRADA)
// the spread of the item's balance: VALOR_TOTAL + DESPESAS_ACESSORIAS + VALOR_FRETE - DESCONTO_NOTA
// (Null counts 0) less what the rows of that invoice, material and warehouse already hold. No item or
// no balance above 0 adds nothing.
void INCLUIR_DISTRIBUICAO_ENTRADA(const db::Database& db, double idTabelaRateio, double codigoAlmoxarifado,
                                  double codigoMaterial, double sequencialNota);

} // namespace kavro::dbpackages::PKG_TABELA_RATEIO_ITEM
