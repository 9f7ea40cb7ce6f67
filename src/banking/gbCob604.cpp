/*
 * Supplies the name of bank 604 and its beneficiary text: agency 12 with digit 3 and code 4567
 * with digit 8 give "00123/000045678".
 */
#include "banking/gbCob604.h"

#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

QString TgbBanco604::GetNomeBanco() const
{
    return QStringLiteral("BANCO INDUSTRIAL DO BRASIL");
}

QString TgbBanco604::AgenciaCodigoCedente(const TgbTitulo& t) const
{
    return z(conta(t).CodigoAgencia(), 4) + z(conta(t).DigitoAgencia(), 1) + QLatin1Char('/')
        + z(cedente(t).CodigoCedente(), 8) + z(cedente(t).DigitoCodigoCedente(), 1);
}

} // namespace kavro::banking
