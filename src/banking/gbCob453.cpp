/*
 * Builds the slip data of bank 453, with the contract written by contrato as the piece that the
 * nosso-número digit and the free field have in common. The slip prints the account and its type
 * instead, with fixed texts for ACarteira and AEspecieDocumento.
 */
#include "banking/gbCob453.h"

#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

namespace {

// Appends ten positions, contract type, number and digit, and returns m so that callers can chain
// the nosso número right after them.
Montagem& contrato(const TgbTitulo& t, Montagem& m)
{
    const TgbContaBancaria& c = conta(t);
    return m.zeros(c.TipoContratoUtf8(), 2).zeros(c.NumeroContratoUtf8(), 7).zeros(c.DigitoContratoUtf8(), 1);
}

} // namespace

QString TgbBanco453::GetNomeBanco() const
{
    return QStringLiteral("BANCO RURAL");
}

void TgbBanco453::MontarDigitoNossoNumero(const TgbTitulo& t, Montagem& ADigito) const
{
    Montagem base;
    base.zeros(conta(t).CodigoAgenciaUtf8(), 4);
    contrato(t, base).zeros(t.NossoNumeroUtf8(), 7);
    const int resto = Modulo10Pesos1973Resto(base.texto());
    // The helper returns a remainder, completed to ten here: 3 gives 7, while 0 stays 0 because 10
    // would not fit one digit.
    ADigito.digito(resto == 0 ? 0 : 10 - resto);
}

void TgbBanco453::MontarCampoLivre(const TgbTitulo& t, Montagem& ACampo) const
{
    Montagem dv;
    MontarDigitoNossoNumero(t, dv);
    // The agency takes three positions here but four in the digit's base. The total is 1 + 3 + 10
    // + 7 + 1 + 3 = 25.
    ACampo.bruto("0").zeros(conta(t).CodigoAgenciaUtf8(), 3);
    contrato(t, ACampo).zeros(t.NossoNumeroUtf8(), 7).zeros(dv.texto(), 1).bruto("000");
}

void TgbBanco453::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    const TgbContaBancaria& c = conta(t);
    AAgenciaCodigoCedente = z(c.CodigoAgencia(), 4) + QLatin1Char(' ') + z(c.TipoConta(), 2) + QLatin1Char('.')
        + z(c.NumeroConta(), 7) + QLatin1Char('-') + c.DigitoConta();
    ANossoNumero = z(t.NossoNumero(), 7) + QLatin1Char('-') + CalcularDigitoNossoNumero(t);
    ACarteira = QStringLiteral("CV");
    AEspecieDocumento = QStringLiteral("DM");
    AUsoBanco = z(c.UsoBanco(), 10);
}

} // namespace kavro::banking
