#include "banking/gbCob275.h"

#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

QString TgbBanco275::GetNomeBanco() const
{
    return QStringLiteral("Banco Real S.A.");
}

QString TgbBanco275::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    return Modulo10(z(t.NossoNumero, 15) + z(conta(t).CodigoAgencia, 4) + z(conta(t).NumeroConta, 7));
}

QString TgbBanco275::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    const TgbContaBancaria& c = conta(t);
    return z(c.CodigoAgencia, 4) + z(c.NumeroConta, 7) + z(c.DigitoConta, 1) + z(t.NossoNumero, 13);
}

void TgbBanco275::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    const TgbContaBancaria& c = conta(t);
    AAgenciaCodigoCedente = z(c.CodigoAgencia, 4) + QLatin1Char('/') + z(c.NumeroConta, 7) + QLatin1Char('-')
        + c.DigitoConta;
    ANossoNumero = z(t.NossoNumero, 15) + QLatin1Char('-') + CalcularDigitoNossoNumero(t);
    ACarteira = z(t.Carteira, 1);
    AEspecieDocumento.clear();
    AUsoBanco = Aparar(c.UsoBanco);
}

} // namespace kavro::banking
