#include "banking/gbCob356.h"

#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

QString TgbBanco356::GetNomeBanco() const
{
    return QStringLiteral("Banco Real ABN AMRO");
}

QString TgbBanco356::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    return Modulo10(z(t.NossoNumero, 15) + z(conta(t).CodigoAgencia, 4) + z(conta(t).NumeroConta, 7));
}

QString TgbBanco356::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    const TgbContaBancaria& c = conta(t);
    const QString agenciaConta = z(c.CodigoAgencia, 4) + z(c.NumeroConta, 7);
    const QString numero = z(t.NossoNumero, 13);
    return agenciaConta + Modulo10(numero + agenciaConta) + numero;
}

void TgbBanco356::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    const TgbContaBancaria& c = conta(t);
    const QString agenciaConta = z(c.CodigoAgencia, 4) + z(c.NumeroConta, 7);
    AAgenciaCodigoCedente = z(c.CodigoAgencia, 4) + QLatin1Char('/') + z(c.NumeroConta, 7) + QLatin1Char('-')
        + Modulo10(z(t.NossoNumero, 7) + agenciaConta);
    ANossoNumero = z(t.NossoNumero, 7);
    ACarteira = z(t.Carteira, 2);
    AEspecieDocumento = QStringLiteral("DM");
    AUsoBanco = Aparar(c.UsoBanco);
}

} // namespace kavro::banking
