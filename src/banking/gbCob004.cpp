/*
 * Derives the check digit, the barcode free field and the printed texts of a Banco do Nordeste
 * slip from a title and its account and cedente. The number is seven places wide in all three. The
 * free field embeds the same check digit that the digit method computes, so a change to that
 * method also changes the barcode.
 */
#include "banking/gbCob004.h"

#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

QString TgbBanco004::GetNomeBanco() const
{
    return QStringLiteral("BANCO DO NORDESTE");
}

void TgbBanco004::MontarDigitoNossoNumero(const TgbTitulo& t, Montagem& ADigito) const
{
    Montagem numero;
    numero.zeros(t.NossoNumeroUtf8(), 7);
    ADigito.digito(Modulo11Digito(numero.texto(), 9));
}

void TgbBanco004::MontarCampoLivre(const TgbTitulo& t, Montagem& ACampo) const
{
    const TgbContaBancaria& c = conta(t);
    Montagem dv;
    // Built in a buffer of its own, because the digit belongs in the middle of the field, right
    // after the number.
    MontarDigitoNossoNumero(t, dv);
    // The widths must add up to the 25 places of a free field: 4 + 7 + 1 + 7 + 1 + 2 + 3.
    ACampo.zeros(c.CodigoAgenciaUtf8(), 4)
        .zeros(c.NumeroContaUtf8(), 7)
        .zeros(c.DigitoContaUtf8(), 1)
        .zeros(t.NossoNumeroUtf8(), 7)
        .zeros(dv.texto(), 1)
        .zeros(t.CarteiraUtf8(), 2)
        .bruto("000");
}

void TgbBanco004::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    const TgbContaBancaria& c = conta(t);
    AAgenciaCodigoCedente = z(c.CodigoAgencia(), 4) + QLatin1Char('-') + c.DigitoAgencia() + QLatin1Char('/')
        + z(cedente(t).CodigoCedente(), 7) + QLatin1Char('-') + cedente(t).DigitoCodigoCedente();
    ANossoNumero = z(t.NossoNumero(), 7) + QLatin1Char('-') + CalcularDigitoNossoNumero(t);
    ACarteira = z(t.Carteira(), 2);
    AEspecieDocumento = QStringLiteral("DM");
    AUsoBanco = Aparar(c.UsoBanco());
}

} // namespace kavro::banking
