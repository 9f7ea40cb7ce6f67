/*
 * Builds the slip data of bank 347. The free field and the printed beneficiary text share one
 * modulo 10 digit from digitoAgenciaCedente, so bar code and slip agree. The modulo 11 digit of
 * MontarDigitoNossoNumero is taken over other input, Carteira and a six-digit number, and appears
 * in neither.
 */
#include "banking/gbCob347.h"

#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

namespace {

// The digit of nosso número, agency and beneficiary code that the free field and the slip carry.
int digitoAgenciaCedente(const TgbTitulo& t)
{
    // The widths make 13 + 4 + 7 = 24 digits in the order number, agency, code. The free field
    // carries the same values in another order, so it cannot be reused as the base.
    Montagem base;
    base.zeros(t.NossoNumeroUtf8(), 13).zeros(conta(t).CodigoAgenciaUtf8(), 4).zeros(cedente(t).CodigoCedenteUtf8(), 7);
    return Modulo10Digito(base.texto());
}

} // namespace

QString TgbBanco347::GetNomeBanco() const
{
    return QStringLiteral("SUDAMERIS");
}

void TgbBanco347::MontarDigitoNossoNumero(const TgbTitulo& t, Montagem& ADigito) const
{
    Montagem base;
    base.zeros(t.CarteiraUtf8(), 2).zeros(t.NossoNumeroUtf8(), 6);
    ADigito.digito(Modulo11Digito(base.texto(), 9));
}

void TgbBanco347::MontarCampoLivre(const TgbTitulo& t, Montagem& ACampo) const
{
    // Widths 4 + 7 + 1 + 13 fill the 25 positions of the free field; changing one shifts
    // everything after it.
    ACampo.zeros(conta(t).CodigoAgenciaUtf8(), 4)
        .zeros(cedente(t).CodigoCedenteUtf8(), 7)
        .digito(digitoAgenciaCedente(t))
        .zeros(t.NossoNumeroUtf8(), 13);
}

void TgbBanco347::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    ANossoNumero = z(t.NossoNumero(), 13);
    AAgenciaCodigoCedente = z(conta(t).CodigoAgencia(), 4) + QLatin1Char('.') + z(cedente(t).CodigoCedente(), 7)
        + QLatin1Char('.') + QString::number(digitoAgenciaCedente(t));
    ACarteira = esquerdaBrancos(t.Carteira(), 2);
    switch (t.EspecieDocumento) {
    case edDuplicataMercantil:
    case edDuplicataMercantialIndicacao:
        AEspecieDocumento = QStringLiteral("01");
        break;
    case edDuplicataServico:
    case edDuplicataServicoIndicacao:
        AEspecieDocumento = QStringLiteral("08");
        break;
    case edNotaSeguro:
        AEspecieDocumento = QStringLiteral("03");
        break;
    case edRecibo:
        AEspecieDocumento = QStringLiteral("05");
        break;
    // Other kinds clear the text, so a value already in the caller's string does not survive.
    default:
        AEspecieDocumento.clear();
        break;
    }
    AUsoBanco = Aparar(conta(t).UsoBanco());
}

} // namespace kavro::banking
