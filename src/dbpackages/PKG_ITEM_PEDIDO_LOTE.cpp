/*
 * Appends the text of each call to one string list in the session's packageVariables, which
 * chamadasRegistradas reads back under the same key.
 */
#include "dbpackages/PKG_ITEM_PEDIDO_LOTE.h"

namespace kavro::dbpackages::PKG_ITEM_PEDIDO_LOTE {
namespace {
const QString kChamadasItemPedidoLote = QStringLiteral("KAVRO_VEN.PKG_ITEM_PEDIDO_LOTE.CHAMADAS");

void registraChamadaItemPedidoLote(const db::Database& db, const QString& chamada)
{
    // This must stay a reference: on a copy, the insert below would not reach the session.
    QVariantHash& v = db.session().packageVariables;
    QStringList chamadas = v.value(kChamadasItemPedidoLote).toStringList();
    chamadas << chamada;
    v.insert(kChamadasItemPedidoLote, chamadas);
}
} // namespace

void atualiza_consist_item_recepcao(const db::Database& db, double idItemPedidoLote)
{
    // The cast to qint64 prints 1234567 in full, where a double would give 1.23457e+06.
    registraChamadaItemPedidoLote(db, QStringLiteral("atualiza_consist_item_recepcao(%1)").arg(qint64(idItemPedidoLote)));
}

void atualiza_item_pedido(const db::Database& db, double sequencialItemPedido)
{
    registraChamadaItemPedidoLote(db, QStringLiteral("atualiza_item_pedido(%1)").arg(qint64(sequencialItemPedido)));
}

QStringList chamadasRegistradas(const db::Database& db)
{
    return db.session().packageVariables.value(kChamadasItemPedidoLote).toStringList();
}

} // namespace kavro::dbpackages::PKG_ITEM_PEDIDO_LOTE
