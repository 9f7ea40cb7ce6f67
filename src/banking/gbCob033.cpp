/*
 * Produces the check digit, free field and printed texts of a Santander slip. The number is
 * handled as seven or twelve digits wide depending on its length, and the three results share that
 * choice through one helper. The free field takes its check digit from the same method that serves
 * the number.
 */
#include "banking/gbCob033.h"

#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

namespace {

// Numbers of more than seven characters are twelve-digit numbers; the others seven-digit ones.
int larguraNumero033(const TgbTitulo& t)
{
    // Eight characters already select the wide form, so 12345678 is filled up to twelve places.
    return unidadesUtf16(t.NossoNumeroUtf8()) > 7 ? 12 : 7;
}

} // namespace

QString TgbBanco033::GetNomeBanco() const
{
    return QStringLiteral("Santander");
}

void TgbBanco033::MontarDigitoNossoNumero(const TgbTitulo& t, Montagem& ADigito) const
{
    Montagem numero;
    numero.zeros(t.NossoNumeroUtf8(), larguraNumero033(t));
    ADigito.digito(Modulo11Digito(numero.texto(), 9));
}

void TgbBanco033::MontarCampoLivre(const TgbTitulo& t, Montagem& ACampo) const
{
    const int largura = larguraNumero033(t);
    ACampo.bruto("9").zeros(cedente(t).CodigoCedenteUtf8(), 7);
    // Five zeros make up for the short number, 5 + 7 = 12, so the field has 25 places in both
    // cases.
    if (largura == 7)
        ACampo.bruto("00000");
    ACampo.zeros(t.NossoNumeroUtf8(), largura);
    // Appends straight to the field; the method computes over its own buffer, so the text already
    // in the field does not enter the digit.
    MontarDigitoNossoNumero(t, ACampo);
    ACampo.bruto("0").zeros(t.CarteiraUtf8(), 3);
}

void TgbBanco033::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    const QString codigo = cedente(t).CodigoCedente();
    // Printed codes have two widths only: up to seven characters use 7, longer ones use 9.
    AAgenciaCodigoCedente = z(conta(t).CodigoAgencia(), 4) + QLatin1Char('/') + z(codigo, codigo.size() > 7 ? 9 : 7);
    ANossoNumero = z(t.NossoNumero(), larguraNumero033(t)) + QLatin1Char('-') + CalcularDigitoNossoNumero(t);
    ACarteira = z(t.Carteira(), 3);
    AEspecieDocumento = QStringLiteral("DM");
    AUsoBanco = Aparar(conta(t).UsoBanco());
}

} // namespace kavro::banking
