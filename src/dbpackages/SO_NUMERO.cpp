/*
 * Filters by character range, so digits of other scripts are dropped, and returns text, which
 * keeps leading zeros.
 */
#include "dbpackages/SO_NUMERO.h"

namespace kavro::dbpackages {

QVariant SO_NUMERO(const QVariant& texto)
{
    if (texto.isNull())
        return {};
    QString digitos;
    for (QChar c : texto.toString())
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digitos += c;
    return digitos.isEmpty() ? QVariant() : QVariant(digitos);
}

} // namespace kavro::dbpackages
