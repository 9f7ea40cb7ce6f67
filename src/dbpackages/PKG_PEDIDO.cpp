/*
 * Reads the pre-authorisation amount kept on a sales order; the other two routines have empty
 * bodies and leave the database as it is.
 */
#include "dbpackages/PKG_PEDIDO.h"

#include "dbpackages/Comandos.h"

namespace kavro::dbpackages::PKG_PEDIDO {

double BUSCA_VALOR_PRE_AUTORIZACAO(const db::Database& db, double sequencialPedido)
{
    auto q = consulta(db,
                      "SELECT NVL(P.VALOR_PRE_AUTORIZACAO, 0) VALOR FROM KAVRO_VEN.PEDIDO P"
                      " WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO",
                      {{"SEQUENCIAL_PEDIDO", sequencialPedido}});
    // NVL covers an order with a null amount, this test an order without a row.
    return q->isEmpty() ? 0.0 : q->field(0).asFloat();
}

void ATUALIZA_PERC_PRE_AUTORIZACAO(const db::Database&, double) {}

void INSERIR_NOTIFICACAO_LINK_PGTO(const db::Database&, double) {}

} // namespace kavro::dbpackages::PKG_PEDIDO
