#pragma once
// The purchase-order history of an invoice item: the inbound invoices that received a purchase-order
// item, and the caption of an invoice's situation as the lists show it.
#include <QString>

namespace kavro::db {
class Query;
}

namespace kavro::inbound {

// The CASE that turns the situation of the invoice aliased `alias` into its caption ("ABERTA",
// "DIVERGÊNCIAS", ..., "FECHADA"), without a column alias.
QString sqlDescricaoSituacaoNota(const QString& alias);

// Q_Notas of the history: parameters ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA and CODIGO_MATERIAL; the
// invoices that delivered the order and hold an item of the material, with the model, species,
// series, number, dates, situation caption, supplier, and the order item's quantity, unit, unit price
// and total; ordered by entry date and key.
void montaNotasItemOrdemCompra(db::Query& q);

} // namespace kavro::inbound
