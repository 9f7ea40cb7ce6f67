#pragma once
// KAVRO_MAT.PKG_NOTA_ENTRADA: the inbound-invoice package. Its variables belong to the session of the
// connection (SessionContext::packageVariables). None of its routines commits: a block that calls
// one with COMMIT makes it a unit of its own.
#include "platform/db/Database.h"

#include <QString>
#include <vector>

namespace kavro::dbpackages::PKG_NOTA_ENTRADA {

// SET_NOTA_SUPRIMENTO(valor): sets the session's supplies-invoice flag (1 while the inbound-invoice
// workspace is open, 0 after). Touches no rows.
void SET_NOTA_SUPRIMENTO(const db::Database& db, double valor);
// The session's supplies-invoice flag; 0 until it is set.
double GET_NOTA_SUPRIMENTO(const db::Database& db);

// VALIDAR_NOTA(sequencial_nota): rewrites the invoice's divergences (KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA).
// Removes its pending rows (SITUACAO other than "R") that no occurrence item
// (KAVRO_MAT.NOTA_ENTRADA_OCORR_ITEM) points at; resolved rows and rows with an occurrence item stay,
// and a divergence found again with the DESCRICAO of a row that stayed is not written twice. Then
// writes, SITUACAO "P", one row per divergence found, VALOR_A the invoice's value, VALOR_B the reference:
// The items are compared on their goods before their own discount (VALOR_MERCADORIA plus the item
// discount, by value or percentage; a row without VALOR_MERCADORIA gives VALOR_TOTAL less its IPI
// and ICMS-ST), so IPI, ICMS-ST, freight and discounts never make the figures diverge:
//   "O" an item priced above its purchase-order item (the item's goods over QUANTIDADE_UND above the
//       order item's VALOR_TOTAL over its QUANTIDADE, by more than half a cent);
//   "O" items not adding up to the invoice's TOTAL_PRODUTOS plus VALOR_SERVICO (more than a cent
//       apart; an invoice with items only);
//   "A" an item beyond its order item's open quantity (the order item's QUANTIDADE less what the
//       items of other invoices, not cancelled, delivered of it);
//   "O" an invoice without items whose VALOR_TOTAL is 0;
//   "O" payable titles not adding up to VALOR_TOTAL (more than a cent apart), when the invoice has
//       titles or its category's OBRIGATORIO_TITULO_PAGAR is 1: its own titles (KAVRO_FIN.TITULO_PAGAR
//       of the invoice, not cancelled, without a KAVRO_MAT.VENCIMENTOS_NOTA row), the VALOR_PAGO of its
//       VENCIMENTOS_NOTA rows (advances, contracts) and, with titles, the withheld taxes whose type
//       generates no title (KAVRO_FIS.TIPO_IMPOSTO RETENCAO_FONTE 1, GERA_TITULO_PAGAR 0);
//   "RF" a material whose received weight (PPL_DIVERGENCIA_NOTA) differs from the invoiced weight by
//       more than the company's TOLERANCIA_RECEPCAO_FISICA (percent of the invoiced weight); only for
//       an invoice with physical receipts.
// An invoice that does not exist: nothing is written.
void VALIDAR_NOTA(const db::Database& db, double sequencialNota);
// The display format of a divergence's two values, by the kind its description names: a unit value as
// the item's unit value, a quantity as the item's quantity, a weight as the physical receipt's, any
// other (the sums, the titles, a divergence of another writer) as an amount to the cent.
QString formatoValoresDivergencia(const QString& descricao);

// PPL_DIVERGENCIA_NOTA(sequencial_nota), a table function: one row per material of the invoice's
// items, ordered by material. QTDE_NOTA the items' QUANTIDADE_UND; PESO_NOTA their PESO_LIQUIDO (the
// quantity when there is none and the unit is "KG"); QTDE_RECEPCAO / PESO_RECEPCAO the items
// (KAVRO_VEN.ITEM_RECEPCAO_PRODUTO) of the physical receptions of an invoice (KAVRO_VEN.RECEPCAO_PRODUTO,
// TIPO_DOCUMENTO "N" or none) with the invoice's number and series, for the material;
// DIFERENCA_QTDE / DIFERENCA_PESO received less invoiced; TOLERANCIA the company's tolerance;
// DIFERENCA_AJUSTE_MANUAL how far the weight difference goes beyond the tolerance (0 within it);
// DESCONSIDERAR "0"; COMO_RESOLVER a text when beyond. The re-invoice, adjustment, output,
// complement and return columns are 0 (their sources are not kept here). Reads only.
struct LinhaRecepcao {
    double codigoMaterial = 0;
    QString descricaoMaterial, unidadeEntrada, comoResolver;
    double tolerancia = 0, qtdeNota = 0, pesoNota = 0, qtdeRecepcao = 0, pesoRecepcao = 0;
    double diferencaQtde = 0, diferencaPeso = 0, diferencaAjusteManual = 0;
};
std::vector<LinhaRecepcao> PPL_DIVERGENCIA_NOTA(const db::Database& db, double sequencialNota);
// Writes the rows into KAVRO_MAT.TT_PPL_DIVERGENCIA_NOTA, the table the function is read from.
void preenchePplDivergenciaNota(const db::Database& db, double sequencialNota);

// VINCULAR_OCORRENCIA(sequencial_nota): links the invoice's pending divergences to the divergence
// console: an occurrence (KAVRO_MAT.NOTA_ENTRADA_OCORRENCIA, SITUACAO "P") when the invoice has no
// unresolved one, and an occurrence item (SITUACAO "P") for each pending divergence without one.
void VINCULAR_OCORRENCIA(const db::Database& db, double sequencialNota);
// DESVINCULAR_OCORRENCIA(sequencial_nota): removes the occurrence items of the invoice's divergences
// that are not approved ("A") and then the invoice's unresolved occurrences left without items.
void DESVINCULAR_OCORRENCIA(const db::Database& db, double sequencialNota);

// VERIFICANOTAREFERENCIADA(sequencial_nota): 1 when the invoice names a related inbound invoice in
// KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS (NOTA_ENTRADA_RELACIONADA); else 2 when another invoice names it
// there; else 0. Reads only.
double VERIFICANOTAREFERENCIADA(const db::Database& db, double sequencialNota);

// AtualizaOrdemCompra(sequencial_nota): brings the purchase orders the invoice delivered
// (KAVRO_MAT.ORDEM_COMPRA_ENTREGUE of the invoice) up to date after an import. The orders' own
// bookkeeping belongs to purchasing, which is not built here: the stand-in touches no rows. Whatever it
// grows into, it leaves the invoice, its items, cost objects and delivered-order rows in place, and it
// runs inside the caller's unit of work (no commit).
void AtualizaOrdemCompra(const db::Database& db, double sequencialNota);

} // namespace kavro::dbpackages::PKG_NOTA_ENTRADA
