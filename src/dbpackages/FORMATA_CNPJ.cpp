/*
 * Punctuates an 11 or 14 digit number by its length alone; check digits are not verified.
 */
#include "dbpackages/FORMATA_CNPJ.h"

#include <QString>

namespace kavro::dbpackages {

QVariant FORMATA_CNPJ(const QVariant& numero)
{
    if (numero.isNull())
        return {};
    const QString n = numero.toString();
    // Text already punctuated leaves here, so formatting twice changes nothing. 01234567890
    // becomes 012.345.678-90.
    for (QChar c : n)
        if (c < u'0' || c > u'9')
            return numero;
    if (n.size() == 14)
        return QStringLiteral("%1.%2.%3/%4-%5").arg(n.mid(0, 2), n.mid(2, 3), n.mid(5, 3), n.mid(8, 4), n.mid(12, 2));
    if (n.size() == 11)
        return QStringLiteral("%1.%2.%3-%4").arg(n.mid(0, 3), n.mid(3, 3), n.mid(6, 3), n.mid(9, 2));
    return numero;
}

} // namespace kavro::dbpackages
