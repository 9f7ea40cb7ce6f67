/*
 * Serves QI SCD slips with the shared Bradesco digit and free field, adding only its own printed
 * form. Changes to those helpers therefore alter this bank's barcode as well.
 */
#include "banking/gbCob329.h"

#include "banking/RegrasComuns.h"
#include "banking/gbCob237.h"

namespace kavro::banking {

using namespace regras;

QString TgbBanco329::GetNomeBanco() const
{
    return QStringLiteral("QI SCD");
}

void TgbBanco329::MontarDigitoNossoNumero(const TgbTitulo& t, Montagem& ADigito) const
{
    MontarDigitoBradescoCarteira(t, 11, ADigito);
}

void TgbBanco329::MontarCampoLivre(const TgbTitulo& t, Montagem& ACampo) const
{
    MontarCampoLivreBradesco(t, ACampo);
}

void TgbBanco329::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    const QString codigo = cedente(t).CodigoCedente();
    const int largura = qMax(7, static_cast<int>(codigo.size()));
    // The agency is printed without its digit, followed by the cedente code in at least seven
    // places.
    AAgenciaCodigoCedente = z(conta(t).CodigoAgencia(), 4) + QLatin1Char('/') + z(codigo, largura)
        + QLatin1Char('-') + cedente(t).DigitoCodigoCedente();
    // A number longer than eleven characters keeps its first eleven.
    ANossoNumero = z(t.NossoNumero().left(11), 11) + QLatin1Char('-') + CalcularDigitoNossoNumero(t);
    // Three places in print, while the digit's base and the free field use two.
    ACarteira = z(t.Carteira(), 3);
    AEspecieDocumento = QStringLiteral("DM");
    usoBancoFitado(t, 7, AUsoBanco);
}

} // namespace kavro::banking
