/*
 * Looks up one coupon by its key, converted to a number first, and hands the stored column back as
 * a QVariant so that Null survives.
 */
#include "dbpackages/RETORNA_FORMA_PGTO_NFCE.h"

#include "dbpackages/Comandos.h"
#include "platform/db/Field.h"

namespace kavro::dbpackages {

QVariant RETORNA_FORMA_PGTO_NFCE(const db::Database& db, const QVariant& id_cupom)
{
    auto q = consulta(db, QStringLiteral("SELECT INDICADOR_FORMA_PAGAMENTO FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = :ID"),
                      {{"ID", db::convert::toFloat(id_cupom)}});
    return q->isEmpty() ? QVariant() : q->field(0).value();
}

} // namespace kavro::dbpackages
