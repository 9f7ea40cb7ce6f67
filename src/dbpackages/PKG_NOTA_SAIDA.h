#pragma once
// KAVRO_VEN.PKG_NOTA_SAIDA: the outbound-invoice package of the sales schema, as far as the
// fiscal-document manager calls it.
#include "platform/db/Database.h"

#include <QStringList>
#include <QVariant>

namespace kavro::dbpackages::PKG_NOTA_SAIDA {

// DESFAZER_FATURAMENTO(seq_romaneio, sequencial_pedido): undoes the invoicing of one order of a load
// list. The stock, title and sales entries belong to the database; the stand-in records the call
// (chamadasDesfazerFaturamento), removes the receivable-title links of the order's outbound invoices
// on that load list, their NF-e while still in typing and the outbound invoices themselves. An order
// without an outbound invoice on the load list raises; commits nothing.
void DESFAZER_FATURAMENTO(const db::Database& db, const QVariant& sequencialRomaneio, const QVariant& sequencialPedido);
QStringList chamadasDesfazerFaturamento(const db::Database& db);

} // namespace kavro::dbpackages::PKG_NOTA_SAIDA
