/*
 * Formats the slip texts of bank 707 from the account, the beneficiary and the digit given by
 * CalcularDigitoNossoNumero. The agency's own digit appears in both the beneficiary text and the
 * nosso número.
 */
#include "banking/gbCob707.h"

#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

QString TgbBanco707::GetNomeBanco() const
{
    return QStringLiteral("DAYCOVAL");
}

void TgbBanco707::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    const TgbContaBancaria& c = conta(t);
    const TgbCedente& ced = cedente(t);
    const QString dv = CalcularDigitoNossoNumero(t);
    AAgenciaCodigoCedente = z(c.CodigoAgencia(), 4) + QLatin1Char('-') + c.DigitoAgencia() + QLatin1Char('/')
        + z(ced.CodigoCedente(), 7) + QLatin1Char('-') + ced.DigitoCodigoCedente();
    // Agency 12 with digit 3, Carteira 5, number 345 and digit 6 print as
    // "00123/005/0000000345-6". The agency digit is not fitted, so it keeps its stored length.
    ANossoNumero = z(c.CodigoAgencia(), 4) + c.DigitoAgencia() + QLatin1Char('/') + z(t.Carteira(), 3) + QLatin1Char('/')
        + z(t.NossoNumero(), 10) + QLatin1Char('-') + dv;
    AUsoBanco = c.UsoBanco();
    ACarteira = z(t.Carteira(), 3);
    AEspecieDocumento = QStringLiteral("DM");
}

} // namespace kavro::banking
