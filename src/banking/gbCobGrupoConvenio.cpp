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

QString TgbRegraConvenioAgenciaDigito::AgenciaCodigoCedente(const TgbTitulo& t) const
{
    return z(conta(t).CodigoAgencia, 5) + QLatin1Char('/') + z(cedente(t).CodigoCedente, 8)
        + cedente(t).DigitoCodigoCedente;
}

void TgbRegraConvenioAgenciaDigito::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente,
                                                   QString& ANossoNumero, QString& ACarteira,
                                                   QString& AEspecieDocumento, QString& AUsoBanco) const
{
    const TgbContaBancaria& c = conta(t);
    AAgenciaCodigoCedente = AgenciaCodigoCedente(t);
    ANossoNumero = z(c.CodigoAgencia, 4) + z(c.DigitoAgencia, 1) + QLatin1Char('/') + z(t.Carteira, 3)
        + QLatin1Char('/') + z(t.NossoNumero, 10) + QLatin1Char('-') + CalcularDigitoNossoNumero(t);
    AUsoBanco = Aparar(c.UsoBanco);
    ACarteira = z(t.Carteira, 3);
    AEspecieDocumento = QStringLiteral("DM");
}

} // namespace kavro::banking
