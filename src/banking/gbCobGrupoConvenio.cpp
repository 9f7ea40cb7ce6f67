#include "banking/gbCobGrupoConvenio.h"

#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

QString TgbRegraAgenciaCarteiraConvenio::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    return Modulo10(z(conta(t).CodigoAgencia, 4) + z(t.Carteira, 3) + z(t.NossoNumero, 10));
}

QString TgbRegraAgenciaCarteiraConvenio::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    return z(conta(t).CodigoAgencia, 4) + z(t.Carteira, 3) + z(cedente(t).CodigoConvenio, 7)
        + z(t.NossoNumero, 10) + CalcularDigitoNossoNumero(t);
}

} // namespace kavro::banking
