/*
 * Builds the bank-specific parts of a Banco do Brasil slip: the check digit, the 25-place free
 * field of the barcode and the printed texts. The length of the agreement code decides how wide
 * the number is. Digit, field and print take that width from the same test, so they stay in step
 * as long as none of them uses a width of its own.
 */
#include "banking/gbCob001.h"

#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

namespace {

// Agreements of seven characters carry a 17-digit nosso número; the others an 11-digit one.
bool convenioSeteDigitos(const TgbTitulo& t)
{
    // Counts UTF-16 units, not UTF-8 bytes, so an accented letter counts once; an empty code falls
    // into the 11-digit case.
    return unidadesUtf16(cedente(t).CodigoConvenioUtf8()) == 7;
}

int larguraNumero(const TgbTitulo& t)
{
    return convenioSeteDigitos(t) ? 17 : 11;
}

} // namespace

QString TgbBanco001::GetNomeBanco() const
{
    return QStringLiteral("Banco do Brasil SA");
}

void TgbBanco001::MontarDigitoNossoNumero(const TgbTitulo& t, Montagem& ADigito) const
{
    Montagem numero;
    numero.zeros(t.NossoNumeroUtf8(), larguraNumero(t));
    ADigito.digito(Modulo11Digito(numero.texto(), 9));
}

void TgbBanco001::MontarCampoLivre(const TgbTitulo& t, Montagem& ACampo) const
{
    // Both layouts fill 25 places: 6 + 17 + 2 here, 11 + 4 + 8 + 2 below.
    if (convenioSeteDigitos(t)) {
        ACampo.bruto("000000").zeros(t.NossoNumeroUtf8(), 17).zeros(t.CarteiraUtf8(), 2);
        return;
    }
    ACampo.zeros(t.NossoNumeroUtf8(), 11)
        .zeros(conta(t).CodigoAgenciaUtf8(), 4)
        .zeros(cedente(t).CodigoCedenteUtf8(), 8)
        .zeros(t.CarteiraUtf8(), 2);
}

void TgbBanco001::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    const TgbContaBancaria& c = conta(t);
    AAgenciaCodigoCedente = z(c.CodigoAgencia(), 4) + QLatin1Char('-') + c.DigitoAgencia() + QLatin1Char('/')
        + z(cedente(t).CodigoCedente(), 8) + QLatin1Char('-') + cedente(t).DigitoCodigoCedente();
    ANossoNumero = z(t.NossoNumero(), larguraNumero(t));
    // The digit is printed only when the account's setting is exactly 1; the barcode does not
    // depend on this setting.
    if (c.ImprimirDigitoBoleto == 1)
        ANossoNumero += QLatin1Char('-') + CalcularDigitoNossoNumero(t);
    ACarteira = z(t.Carteira(), 2);
    AEspecieDocumento = QStringLiteral("DM");
    AUsoBanco = Aparar(c.UsoBanco());
}

} // namespace kavro::banking
