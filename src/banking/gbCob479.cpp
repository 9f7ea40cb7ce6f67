#include "banking/gbCob479.h"

#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

QString TgbBanco479::GetNomeBanco() const
{
    return QStringLiteral("Bank Boston");
}

QString TgbBanco479::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    return Modulo11(z(t.NossoNumero, 8), 9);
}

QString TgbBanco479::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    return z(cedente(t).CodigoCedente, 9) + z(t.NossoNumero, 14) + CalcularDigitoNossoNumero(t)
        + QStringLiteral("8");
}

void TgbBanco479::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    AAgenciaCodigoCedente = conta(t).CodigoAgencia + QLatin1Char('/') + cedente(t).CodigoCedente;
    ANossoNumero = direitaBrancos(t.NossoNumero, 14) + QLatin1Char('-') + CalcularDigitoNossoNumero(t);
    ACarteira = esquerdaBrancos(t.Carteira, 3);
    AEspecieDocumento = QStringLiteral("DM");
    AUsoBanco = Aparar(conta(t).UsoBanco);
}

} // namespace kavro::banking
