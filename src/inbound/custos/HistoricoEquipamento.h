#pragma once
// The equipment history tab of the invoice editor: notes on the fixed assets the invoice's item
// costs were charged to (KAVRO_MAT.HISTORICO_NOTA_EQUIPAMENTO).
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace kavro::db {
class Query;
class UpdateSQL;
}

namespace kavro::inbound {

// Q_HistoricoEquip (:sequencial_nota_entrada): the invoice's notes with the asset's DESCRICAO and
// CODIGO_BEM and OBSERVACAO, the note's first 50 characters for the grid; Upd_HistoricoEquip.
QStringList sqlHistoricoEquip();
void preparaUpdHistoricoEquip(db::UpdateSQL& upd);
// Q_HistoricoEquipAfterInsert: the invoice's key and the row's key from its sequence.
void novoHistoricoEquip(db::Query& historico, double sequencialNota);
// Q_HistoricoEquipBeforePost: the asset must have been charged by this invoice's item distribution,
// else "Bem Inválido! Não existe lançamentos para o mesmo nesta nota !", the asset edit focused and a
// silent abort. An accepted row's OBSERVACAO shows the note's first 40 characters.
void verificaHistoricoEquip(db::Query& historico, double sequencialNota, const std::function<void()>& focaBem);

// The equipment dialog's search: "Código", "Descrição", "Código Identificador" of the assets charged
// by the invoice's item cost rows, the description like :wordsearch (the invoice :sequencial_nota_entrada).
QString sqlPesquisaBemNota();
// The asset of that code among the invoice's item cost rows: its CODIGO_BEM, ID_BEM and DESCRICAO;
// empty when it is none of them.
QVariantList leBemNota(double sequencialNota, const QVariant& codigoBem);

} // namespace kavro::inbound
