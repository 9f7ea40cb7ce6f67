#include "banking/gbCob453.h"

#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

namespace {

QString contrato(const TgbTitulo& t)
{
    const TgbContaBancaria& c = conta(t);
    return z(c.TipoContrato, 2) + z(c.NumeroContrato, 7) + z(c.DigitoContrato, 1);
}

} // namespace

QString TgbBanco453::GetNomeBanco() const
{
    return QStringLiteral("BANCO RURAL");
}

QString TgbBanco453::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    const int resto = Modulo10Pesos1973(z(conta(t).CodigoAgencia, 4) + contrato(t) + z(t.NossoNumero, 7)).toInt();
    return QString::number(resto == 0 ? 0 : 10 - resto);
}

QString TgbBanco453::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    return QStringLiteral("0") + z(conta(t).CodigoAgencia, 3) + contrato(t) + z(t.NossoNumero, 7)
        + z(CalcularDigitoNossoNumero(t), 1) + QStringLiteral("000");
}

void TgbBanco453::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    const TgbContaBancaria& c = conta(t);
    AAgenciaCodigoCedente = z(c.CodigoAgencia, 4) + QLatin1Char(' ') + z(c.TipoConta, 2) + QLatin1Char('.')
        + z(c.NumeroConta, 7) + QLatin1Char('-') + c.DigitoConta;
    ANossoNumero = z(t.NossoNumero, 7) + QLatin1Char('-') + CalcularDigitoNossoNumero(t);
    ACarteira = QStringLiteral("CV");
    AEspecieDocumento = QStringLiteral("DM");
    AUsoBanco = z(c.UsoBanco, 10);
}

} // namespace kavro::banking
