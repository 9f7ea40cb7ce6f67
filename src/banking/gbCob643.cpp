/*
 * Formats the slip texts of bank 643, taking the digit from the inherited
 * CalcularDigitoNossoNumero. The printed nosso número joins agency, Carteira and number in fixed
 * widths.
 */
#include "banking/gbCob643.h"

#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

QString TgbBanco643::GetNomeBanco() const
{
    return QStringLiteral("Banco Pine S/A");
}

void TgbBanco643::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    const TgbContaBancaria& c = conta(t);
    const TgbCedente& ced = cedente(t);
    // Agency 12, Carteira 5, number 345 and digit 6 print as "0012/005/00000003456".
    const QString dv = CalcularDigitoNossoNumero(t);
    AAgenciaCodigoCedente = z(c.CodigoAgencia(), 4) + QLatin1Char('/') + z(ced.CodigoCedente(), 7);
    // Pine shows the digit right after the number, without a hyphen.
    ANossoNumero = z(c.CodigoAgencia(), 4) + QLatin1Char('/') + z(t.Carteira(), 3) + QLatin1Char('/')
        + z(t.NossoNumero(), 10) + dv;
    // The bank-use text is passed on as stored, without Aparar or a fixed width.
    AUsoBanco = c.UsoBanco();
    ACarteira = z(t.Carteira(), 3);
    AEspecieDocumento = QStringLiteral("DM");
}

} // namespace kavro::banking
