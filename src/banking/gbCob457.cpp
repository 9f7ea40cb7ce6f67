/*
 * Supplies the bank name that TgbBanco457 reports for itself.
 */
#include "banking/gbCob457.h"

namespace kavro::banking {

QString TgbBanco457::GetNomeBanco() const
{
    return QStringLiteral("UY3");
}

} // namespace kavro::banking
