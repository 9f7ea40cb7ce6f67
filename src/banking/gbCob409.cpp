#include "banking/gbCob409.h"

#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

namespace {

// The second digit of the slip: over "1", the number and its check digit.
QString segundoDigito(const QString& numero, const QString& dv)
{
    return Modulo11(QStringLiteral("1") + numero + dv, 9);
}

} // namespace

QString TgbBanco409::GetNomeBanco() const
{
    return QStringLiteral("UNIBANCO");
}

QString TgbBanco409::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    return Modulo11(z(t.NossoNumero, 10), 9);
}

QString TgbBanco409::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    const QString numero = z(t.NossoNumero, 10);
    const QString dv = CalcularDigitoNossoNumero(t);
    return QStringLiteral("04") + t.DataVencimento.toString(QStringLiteral("yyMMdd")) + z(conta(t).CodigoAgencia, 4)
        + z(conta(t).DigitoAgencia, 1) + numero + dv + segundoDigito(numero, dv);
}

void TgbBanco409::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    const TgbContaBancaria& c = conta(t);
    const QString numero = z(t.NossoNumero, 10);
    const QString dv = CalcularDigitoNossoNumero(t);
    AAgenciaCodigoCedente = direitaBrancos(c.CodigoAgencia, 4) + QLatin1Char('-') + z(c.DigitoAgencia, 1)
        + QLatin1Char('/') + z(cedente(t).CodigoCedente, 6) + QLatin1Char('-') + z(cedente(t).DigitoCodigoCedente, 1);
    ANossoNumero = QStringLiteral("1/") + numero + dv + QLatin1Char('/') + segundoDigito(numero, dv);
    ACarteira = esquerdaBrancos(t.Carteira, 3);
    AEspecieDocumento = QStringLiteral("DM");
    AUsoBanco = Aparar(c.UsoBanco);
}

} // namespace kavro::banking
