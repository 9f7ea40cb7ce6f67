#pragma once
// KAVRO_VEN.PKG_PEDIDO: rules of sales orders kept in the database, as far as the card checkout uses
// them. The database's own rules for the pre-authorised amount and for the customer's notification
// of a payment link are not part of this library: these stand-ins do the least their callers rely on.
#include "platform/db/Database.h"

namespace kavro::dbpackages::PKG_PEDIDO {

// BUSCA_VALOR_PRE_AUTORIZACAO(sequencial_pedido): the amount to pre-authorise for the order's card
// payment. No formula is known here: the stand-in answers the amount kept in the order's
// VALOR_PRE_AUTORIZACAO, which the sales side (demo rows, tests) fills; 0 when null or no order.
// Reads only.
double BUSCA_VALOR_PRE_AUTORIZACAO(const db::Database& db, double sequencialPedido);

// ATUALIZA_PERC_PRE_AUTORIZACAO(p_sequencial_pedido): refreshes the order's pre-authorisation
// percentage, on which the amount above depends. The database's rule is not known here: the
// stand-in touches no rows. Callers run it as a unit of its own
// (a block with its COMMIT), so it never commits their work.
void ATUALIZA_PERC_PRE_AUTORIZACAO(const db::Database& db, double sequencialPedido);

// INSERIR_NOTIFICACAO_LINK_PGTO(sequencial_pedido): queues the notification of the order's payment
// link to its customer. The database's notification text and recipients are not known here: the
// stand-in queues nothing and touches no rows.
void INSERIR_NOTIFICACAO_LINK_PGTO(const db::Database& db, double sequencialPedido);

} // namespace kavro::dbpackages::PKG_PEDIDO
