#include "banking/gbCob457.h"

#include "banking/RegrasComuns.h"
#include "banking/gbCob237.h"

namespace kavro::banking {

using namespace regras;

QString TgbBanco457::GetNomeBanco() const
{
    return QStringLiteral("UY3");
}

QString TgbBanco457::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    return DigitoBradesco(z(t.Carteira, 2) + z(t.NossoNumero, 11));
}

QString TgbBanco457::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    return z(conta(t).CodigoAgencia, 4) + z(t.Carteira, 2) + z(t.NossoNumero, 11) + z(conta(t).NumeroConta, 7)
        + QLatin1Char('0');
}

void TgbBanco457::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    const TgbContaBancaria& c = conta(t);
    const int largura = qMax(7, static_cast<int>(cedente(t).CodigoCedente.size()));
    AAgenciaCodigoCedente = z(c.CodigoAgencia, 4) + QLatin1Char('-') + c.DigitoAgencia + QLatin1Char('/')
        + z(cedente(t).CodigoCedente, largura) + QLatin1Char('-') + cedente(t).DigitoCodigoCedente;
    ANossoNumero = z(t.Carteira, 2) + QLatin1Char('/') + z(t.NossoNumero, 11) + QLatin1Char('-')
        + CalcularDigitoNossoNumero(t);
    ACarteira = z(t.Carteira, 2);
    AEspecieDocumento = QStringLiteral("DM");
    AUsoBanco = c.UsoBanco;
}

} // namespace kavro::banking
