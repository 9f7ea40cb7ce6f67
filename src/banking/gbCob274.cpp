/*
 * Applies the Bradesco rules to Banco BMP slips. The check digit and the free field come straight
 * from the shared Bradesco helpers, so a change there reaches this bank too; only the printed
 * texts are put together here.
 */
#include "banking/gbCob274.h"

#include "banking/RegrasComuns.h"
#include "banking/gbCob237.h"

namespace kavro::banking {

using namespace regras;

QString TgbBanco274::GetNomeBanco() const
{
    return QStringLiteral("Banco BMP");
}

void TgbBanco274::MontarDigitoNossoNumero(const TgbTitulo& t, Montagem& ADigito) const
{
    // Eleven is the number's width in the digit's base, and must match the free field and the
    // printed number.
    MontarDigitoBradescoCarteira(t, 11, ADigito);
}

void TgbBanco274::MontarCampoLivre(const TgbTitulo& t, Montagem& ACampo) const
{
    MontarCampoLivreBradesco(t, ACampo);
}

void TgbBanco274::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    const TgbContaBancaria& c = conta(t);
    const QString codigo = cedente(t).CodigoCedente();
    // Codes shorter than seven characters are filled up to seven; longer ones set the width
    // themselves.
    const int largura = qMax(7, static_cast<int>(codigo.size()));
    AAgenciaCodigoCedente = z(c.CodigoAgencia(), 4) + QLatin1Char('-') + c.DigitoAgencia() + QLatin1Char('/')
        + z(codigo, largura) + QLatin1Char('-') + cedente(t).DigitoCodigoCedente();
    // Carteira 9 and number 123 print as 09/00000000123, then a hyphen and the digit, which may be
    // P.
    ANossoNumero = z(t.Carteira(), 2) + QLatin1Char('/') + z(t.NossoNumero(), 11) + QLatin1Char('-')
        + CalcularDigitoNossoNumero(t);
    ACarteira = z(t.Carteira(), 2);
    AEspecieDocumento = QStringLiteral("DM");
    AUsoBanco = c.UsoBanco();
}

} // namespace kavro::banking
