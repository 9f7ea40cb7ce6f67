/*
 * Builds the slip data of bank 745, where CodigoConvenio identifies the beneficiary in both the
 * free field and the slip. The modulo 11 digit is taken over the number at eleven positions, and
 * the slip uses that same rule through CalcularDigitoNossoNumero.
 */
#include "banking/gbCob745.h"

#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

QString TgbBanco745::GetNomeBanco() const
{
    return QStringLiteral("CITIBANK");
}

void TgbBanco745::MontarDigitoNossoNumero(const TgbTitulo& t, Montagem& ADigito) const
{
    Montagem numero;
    numero.zeros(t.NossoNumeroUtf8(), 11);
    ADigito.digito(Modulo11Digito(numero.texto(), 9));
}

void TgbBanco745::MontarCampoLivre(const TgbTitulo& t, Montagem& ACampo) const
{
    // 1 + 3 + 9 + 11 + 1 make 25 positions; the digit goes last, straight after the number it
    // covers.
    ACampo.bruto("3").zeros(t.CarteiraUtf8(), 3).zeros(cedente(t).CodigoConvenioUtf8(), 9).zeros(t.NossoNumeroUtf8(), 11);
    MontarDigitoNossoNumero(t, ACampo);
}

void TgbBanco745::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    AAgenciaCodigoCedente = z(conta(t).CodigoAgencia(), 4) + QLatin1Char('/') + z(cedente(t).CodigoConvenio(), 9);
    // The slip shows ten digits of the eleven that the bar code carries.
    ANossoNumero = z(t.NossoNumero(), 10) + QLatin1Char('-') + CalcularDigitoNossoNumero(t);
    // Just these two kinds set the text; for others the caller's value stays, as it does for
    // ACarteira.
    if (t.EspecieDocumento == edDuplicataMercantil)
        AEspecieDocumento = QStringLiteral("DM");
    else if (t.EspecieDocumento == edDuplicataMercantialIndicacao)
        AEspecieDocumento = QStringLiteral("DMI");
    AUsoBanco = Aparar(conta(t).UsoBanco());
    Q_UNUSED(ACarteira);
}

} // namespace kavro::banking
