/*
 * Passes the assignor code through trimmed; the bank argument has no influence.
 */
#include "dbpackages/PKG_REMESSA.h"

namespace kavro::dbpackages::PKG_REMESSA {

QString FORMATA_CODIGO_CEDENTE(const QVariant&, const QVariant& codigoCedente)
{
    return codigoCedente.isNull() ? QString() : codigoCedente.toString().trimmed();
}

} // namespace kavro::dbpackages::PKG_REMESSA
