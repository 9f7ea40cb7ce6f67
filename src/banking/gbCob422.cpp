/*
 * Builds the slip data of bank 422 around an eight-digit number whose digit comes from
 * Modulo11VarianteDigito, not the plain Modulo11Digito. The free field carries the account number
 * while the slip prints the beneficiary code; both add DigitoCodigoCedente after it.
 */
#include "banking/gbCob422.h"

#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

QString TgbBanco422::GetNomeBanco() const
{
    return QStringLiteral("Banco Safra");
}

void TgbBanco422::MontarDigitoNossoNumero(const TgbTitulo& t, Montagem& ADigito) const
{
    Montagem numero;
    numero.zeros(t.NossoNumeroUtf8(), 8);
    ADigito.digito(Modulo11VarianteDigito(numero.texto(), 9));
}

void TgbBanco422::MontarCampoLivre(const TgbTitulo& t, Montagem& ACampo) const
{
    // The digit is built in its own Montagem and then fitted to one position. Between the fixed
    // "7" and "2" the widths are 5 + 8 + 1 + 8 + 1, which makes 25 in all.
    Montagem dv;
    MontarDigitoNossoNumero(t, dv);
    ACampo.bruto("7")
        .zeros(conta(t).CodigoAgenciaUtf8(), 5)
        .zeros(conta(t).NumeroContaUtf8(), 8)
        .zeros(cedente(t).DigitoCodigoCedenteUtf8(), 1)
        .zeros(t.NossoNumeroUtf8(), 8)
        .zeros(dv.texto(), 1)
        .bruto("2");
}

void TgbBanco422::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    AAgenciaCodigoCedente = z(conta(t).CodigoAgencia(), 5) + QLatin1Char('/') + z(cedente(t).CodigoCedente(), 8)
        + QLatin1Char('-') + z(cedente(t).DigitoCodigoCedente(), 1);
    ANossoNumero = z(t.NossoNumero(), 8) + QLatin1Char('-') + CalcularDigitoNossoNumero(t);
    ACarteira = z(t.Carteira(), 2);
    AEspecieDocumento = QStringLiteral("DM");
    AUsoBanco = Aparar(conta(t).UsoBanco());
}

} // namespace kavro::banking
