#include "banking/gbCob329.h"

#include "banking/RegrasComuns.h"
#include "banking/gbCob237.h"

namespace kavro::banking {

using namespace regras;

QString TgbBanco329::GetNomeBanco() const
{
    return QStringLiteral("QI SCD");
}

QString TgbBanco329::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    return DigitoBradesco(z(t.Carteira, 2) + z(t.NossoNumero, 11));
}

QString TgbBanco329::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    return z(conta(t).CodigoAgencia, 4) + z(t.Carteira, 2) + z(t.NossoNumero, 11) + z(conta(t).NumeroConta, 7)
        + QLatin1Char('0');
}

void TgbBanco329::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    const int largura = qMax(7, static_cast<int>(cedente(t).CodigoCedente.size()));
    AAgenciaCodigoCedente = z(conta(t).CodigoAgencia, 4) + QLatin1Char('/') + z(cedente(t).CodigoCedente, largura)
        + QLatin1Char('-') + cedente(t).DigitoCodigoCedente;
    ANossoNumero = z(t.NossoNumero.left(11), 11) + QLatin1Char('-') + CalcularDigitoNossoNumero(t);
    ACarteira = z(t.Carteira, 3);
    AEspecieDocumento = QStringLiteral("DM");
    usoBancoFitado(t, 7, AUsoBanco);
}

} // namespace kavro::banking
