#include "banking/gbCob341.h"

#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

QString TgbBanco341::GetNomeBanco() const
{
    return QStringLiteral("Banco Itaú S.A.");
}

QString TgbBanco341::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    return Modulo10(z(conta(t).CodigoAgencia, 4) + z(conta(t).NumeroConta, 5) + z(t.Carteira, 3)
                    + z(t.NossoNumero, 8));
}

QString TgbBanco341::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    const QString agenciaConta = z(conta(t).CodigoAgencia, 4) + z(conta(t).NumeroConta, 5);
    return z(t.Carteira, 3) + z(t.NossoNumero, 8) + CalcularDigitoNossoNumero(t) + agenciaConta
        + Modulo10(agenciaConta) + QStringLiteral("000");
}

void TgbBanco341::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    AAgenciaCodigoCedente = z(conta(t).CodigoAgencia, 4) + QLatin1Char('/') + z(cedente(t).CodigoCedente, 5)
        + QLatin1Char('-') + cedente(t).DigitoCodigoCedente;
    ANossoNumero = z(t.Carteira, 3) + QLatin1Char('/') + z(t.NossoNumero, 8) + QLatin1Char('-')
        + CalcularDigitoNossoNumero(t);
    ACarteira = z(t.Carteira, 3);
    AEspecieDocumento = QStringLiteral("DM");
    AUsoBanco = Aparar(conta(t).UsoBanco);
}

} // namespace kavro::banking
