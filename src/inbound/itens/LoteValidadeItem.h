#pragma once
// The batches of an inbound item ("Lote Validade" of the item editor): the item's rows of
// KAVRO_MAT.LOTE_VALIDADE and the batches lent to it by KAVRO_MAT.LOTE_VALIDADE_TRANSFERENCIA, their
// total in the material's stock unit, the checks of a batch's post and of the editor's close.
// The rules read the rows by column name, so they run on the editor's datasets and on test rows.
#include "platform/db/Query.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace kavro::db {
class UpdateSQL;
}

namespace kavro::inbound {

namespace LoteValidadeSql {
// Q_LoteValidade (SEQUENCIAL_ITEM_ENTRADA): the item's own batches without a transfer row of that
// batch and item, then the batches lent to the item with the transfer's QUANTIDADE; each with the
// product's CODIGO_PRODUTO, DESCRICAO and its unit's DESCRICAO_UNIDADE_MEDIDA.
QStringList loteValidade();
// Upd_LoteValidade: insert, delete by OLD_ID_LOTE_VALIDADE, and the modify of every edited column, or
// of DATA_VALIDADE only (`soValidade`: an invoice of origin "R").
void montaUpdLoteValidade(db::UpdateSQL& upd, bool soValidade);
// The product count of contaProdutosUnidadeBase (parameter MATERIAL).
QStringList contaProdutosUnidadeBase();
// The product searches of "Adiciona" (parameter material; word search over the description): every
// product of the material, or (`outrasUnidades`) those whose unit is not the material's.
QString pesquisaProdutos(bool outrasUnidades);
// The chosen product (parameter CODIGO_PRODUTO of the item's material MATERIAL).
QStringList produtoEscolhido();
// The block of the page change for an item without batches (sequencial_item, codigo_material).
QStringList geraLoteValidade();
// The close's deletion of the item's empty batches (SEQUENCIAL_ITEM_ENTRADA).
QStringList excluiLotesVazios();
} // namespace LoteValidadeSql

// Q_TotalLote: one row for the item (parameter SEQUENCIAL_ITEM_ENTRADA); QUANTIDADE is the sum,
// worked out after reading, of KAVRO_VEN.PKG_CONTA_CORRENTE_PRODUTO.QUANTIDADE_CONVERTIDA of each
// batch's product and quantity (the item's own and its transfer rows); Null without batches.
void montaTotalLote(db::Query& total);
void abreTotalLote(db::Query& total, const QVariant& sequencialItemEntrada);
// The display formats of QUANTIDADE and the edit mask of DATA_VALIDADE.
void formataLoteValidade(db::Query& lotes);

// Grid columns of the batches the checks name.
inline constexpr int kColunaQtdeLote = 4;
inline constexpr int kColunaValidadeLote = 5;
inline constexpr int kColunaLoteFabrica = 6;

struct RecusaLote {
    QString mensagem;
    int coluna = -1;   // the grid column to select; -1 none
};
// The post checks of a batch row, in order; `clickAdiciona` skips all but the item key's. `agora` is
// the server's date and time. A negative quantity is refused like zero.
std::optional<RecusaLote> recusaPostLote(const db::Query& lote, bool clickAdiciona, const QDateTime& agora);

// The message of the after-post when the total passes the item's stock quantity; empty otherwise.
QString excessoTotalLote(const db::Query& total, double quantidadeUnd);
// The close's comparison: the total (Null counts as 0) against QUANTIDADE_UND.
bool totalLoteConfere(const db::Query& total, double quantidadeUnd);
// Whether the batches are checked for this invoice: the item uses batches, the invoice is no transfer
// and its SITUACAO is neither "C" nor "R".
bool lotesControlados(const QString& utilizaLote, double transferencia, const QString& situacao);

} // namespace kavro::inbound
