/*
 * Gathers the client, carrier, rural property and entry dataset that a print needs, either from
 * the calling owner or by one query on the invoice key.
 */
#include "printing/ContextoNotaImpressao.h"

#include "platform/db/Query.h"

namespace kavro::printing {

ValoresContextoNota contextoDaNota(QObject* owner, double sequencialNotaEntrada)
{
    // A null owner also fails the cast and so takes the database route.
    if (const auto* contexto = dynamic_cast<const IContextoNotaImpressao*>(owner))
        return {contexto->codigoCliente(), contexto->sequencialTransportadora(), contexto->propriedadeRuralImpressao(),
                contexto->notaEntradaImpressao()};
    db::Query q(db::Database::named(QStringLiteral("Data_Base")));
    q.sql() = QStringList{"SELECT CODIGO_CLIENTE, SEQUENCIAL_TRANSPORTADORA", "  FROM KAVRO_MAT.NOTA_ENTRADA",
                          " WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"};
    q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(sequencialNotaEntrada);
    q.open();
    if (q.isEmpty())
        return {};
    // Fields are read by position, in the order of the SELECT.
    return {q.field(0).value(), q.field(1).value(), {}, nullptr};
}

} // namespace kavro::printing
