#include "banking/gbCob001.h"

#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

namespace {

// Agreements of seven characters carry a 17-digit nosso número; the others an 11-digit one.
bool convenioSeteDigitos(const TgbTitulo& t)
{
    return cedente(t).CodigoConvenio.size() == 7;
}

QString numero(const TgbTitulo& t)
{
    return z(t.NossoNumero, convenioSeteDigitos(t) ? 17 : 11);
}

} // namespace

QString TgbBanco001::GetNomeBanco() const
{
    return QStringLiteral("Banco do Brasil SA");
}

QString TgbBanco001::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    return Modulo11(numero(t), 9);
}

QString TgbBanco001::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    if (convenioSeteDigitos(t))
        return QStringLiteral("000000") + numero(t) + z(t.Carteira, 2);
    return numero(t) + z(conta(t).CodigoAgencia, 4) + z(cedente(t).CodigoCedente, 8) + z(t.Carteira, 2);
}

void TgbBanco001::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    const TgbContaBancaria& c = conta(t);
    AAgenciaCodigoCedente = z(c.CodigoAgencia, 4) + QLatin1Char('-') + c.DigitoAgencia + QLatin1Char('/')
        + z(cedente(t).CodigoCedente, 8) + QLatin1Char('-') + cedente(t).DigitoCodigoCedente;
    ANossoNumero = numero(t);
    if (c.ImprimirDigitoBoleto == 1)
        ANossoNumero += QLatin1Char('-') + CalcularDigitoNossoNumero(t);
    ACarteira = z(t.Carteira, 2);
    AEspecieDocumento = QStringLiteral("DM");
    AUsoBanco = Aparar(c.UsoBanco);
}

} // namespace kavro::banking
