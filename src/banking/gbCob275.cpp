/*
 * Works out the check digit, free field and printed texts of a Banco Real slip. The check digit
 * ties the number to the agency and account, so the same number gets its digit anew for another
 * account.
 */
#include "banking/gbCob275.h"

#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

QString TgbBanco275::GetNomeBanco() const
{
    return QStringLiteral("Banco Real S.A.");
}

void TgbBanco275::MontarDigitoNossoNumero(const TgbTitulo& t, Montagem& ADigito) const
{
    Montagem base;
    // The base is 26 places long, 15 + 4 + 7; the order matters because the digit depends on each
    // position.
    base.zeros(t.NossoNumeroUtf8(), 15).zeros(conta(t).CodigoAgenciaUtf8(), 4).zeros(conta(t).NumeroContaUtf8(), 7);
    ADigito.digito(Modulo10Digito(base.texto()));
}

void TgbBanco275::MontarCampoLivre(const TgbTitulo& t, Montagem& ACampo) const
{
    const TgbContaBancaria& c = conta(t);
    // 4 + 7 + 1 + 13 fill the 25 places; the number has 13 places here, against 15 in the digit's
    // base and in print.
    ACampo.zeros(c.CodigoAgenciaUtf8(), 4)
        .zeros(c.NumeroContaUtf8(), 7)
        .zeros(c.DigitoContaUtf8(), 1)
        .zeros(t.NossoNumeroUtf8(), 13);
}

void TgbBanco275::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    const TgbContaBancaria& c = conta(t);
    AAgenciaCodigoCedente = z(c.CodigoAgencia(), 4) + QLatin1Char('/') + z(c.NumeroConta(), 7) + QLatin1Char('-')
        + c.DigitoConta();
    ANossoNumero = z(t.NossoNumero(), 15) + QLatin1Char('-') + CalcularDigitoNossoNumero(t);
    ACarteira = z(t.Carteira(), 1);
    // Cleared so that no earlier text in the caller's variable reaches the slip.
    AEspecieDocumento.clear();
    AUsoBanco = Aparar(c.UsoBanco());
}

} // namespace kavro::banking
