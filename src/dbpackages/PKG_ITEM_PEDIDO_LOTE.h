#pragma once
// KAVRO_VEN.PKG_ITEM_PEDIDO_LOTE: the database's rules run after a shipped box (ITEM_PEDIDO_LOTE) has
// moved to another order item. What those rules recompute (the reception consistency of the box, the
// shipped quantities of the order item) is kept by the database and not known here: the stand-ins
// touch no row and record each call in the session of the connection, so that a caller's test can
// see which side was told of which move.
#include "platform/db/Database.h"

#include <QStringList>

namespace kavro::dbpackages::PKG_ITEM_PEDIDO_LOTE {

// atualiza_consist_item_recepcao(id_item_pedido_lote): after the box changed item. Records
// "atualiza_consist_item_recepcao(<key>)". Touches no row.
void atualiza_consist_item_recepcao(const db::Database& db, double idItemPedidoLote);
// atualiza_item_pedido(sequencial_item_pedido): recounts the order item. Records
// "atualiza_item_pedido(<key>)". Touches no row.
void atualiza_item_pedido(const db::Database& db, double sequencialItemPedido);

// The calls recorded on the connection's session, oldest first.
QStringList chamadasRegistradas(const db::Database& db);

} // namespace kavro::dbpackages::PKG_ITEM_PEDIDO_LOTE
