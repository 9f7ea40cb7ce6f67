/*
 * Builds the slip data of bank 356 around one helper, digitoNumeroAgenciaConta, which takes a
 * modulo 10 digit over number, agency and account. Its callers differ only in the width given to
 * the number: 15 for the nosso-número digit, 13 for the free field and 7 for the slip.
 */
#include "banking/gbCob356.h"

#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

namespace {

// Modulo10 of the number fitted to n digits followed by CodigoAgencia/4 and NumeroConta/7.
int digitoNumeroAgenciaConta(const TgbTitulo& t, int n)
{
    Montagem base;
    base.zeros(t.NossoNumeroUtf8(), n).zeros(conta(t).CodigoAgenciaUtf8(), 4).zeros(conta(t).NumeroContaUtf8(), 7);
    return Modulo10Digito(base.texto());
}

} // namespace

QString TgbBanco356::GetNomeBanco() const
{
    return QStringLiteral("Banco Real ABN AMRO");
}

void TgbBanco356::MontarDigitoNossoNumero(const TgbTitulo& t, Montagem& ADigito) const
{
    ADigito.digito(digitoNumeroAgenciaConta(t, 15));
}

void TgbBanco356::MontarCampoLivre(const TgbTitulo& t, Montagem& ACampo) const
{
    const TgbContaBancaria& c = conta(t);
    // 4 + 7 + 1 + 13 make the 25 positions of the free field; the 13 passed for the digit matches
    // the width of the number written after it.
    ACampo.zeros(c.CodigoAgenciaUtf8(), 4)
        .zeros(c.NumeroContaUtf8(), 7)
        .digito(digitoNumeroAgenciaConta(t, 13))
        .zeros(t.NossoNumeroUtf8(), 13);
}

void TgbBanco356::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    const TgbContaBancaria& c = conta(t);
    // The digit is printed after the account here; the nosso número below goes out without one.
    AAgenciaCodigoCedente = z(c.CodigoAgencia(), 4) + QLatin1Char('/') + z(c.NumeroConta(), 7) + QLatin1Char('-')
        + QString::number(digitoNumeroAgenciaConta(t, 7));
    ANossoNumero = z(t.NossoNumero(), 7);
    ACarteira = z(t.Carteira(), 2);
    AEspecieDocumento = QStringLiteral("DM");
    AUsoBanco = Aparar(c.UsoBanco());
}

} // namespace kavro::banking
