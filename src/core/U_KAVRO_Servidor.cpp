/*
 * Reads the database server's clock with a fresh query on each call, caching nothing.
 */
#include "core/U_KAVRO_Servidor.h"

#include "platform/db/Query.h"

namespace kavro::core {

QDateTime dataServidor()
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << "SELECT SYSDATE \"Data\" FROM DUAL";
    q.open();
    return q.fieldByName("Data").asDateTime();
}

} // namespace kavro::core
