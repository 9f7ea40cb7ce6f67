/*
 * Prepares Banco Finaxis slips, borrowing the check digit rule from the Bradesco functions but
 * using a free field layout of its own. Numbers are ten places wide here, in the digit, the field
 * and the print alike.
 */
#include "banking/gbCob094.h"

#include "banking/RegrasComuns.h"
#include "banking/gbCob237.h"

namespace kavro::banking {

using namespace regras;

QString TgbBanco094::GetNomeBanco() const
{
    return QStringLiteral("Banco FINAXIS");
}

void TgbBanco094::MontarDigitoNossoNumero(const TgbTitulo& t, Montagem& ADigito) const
{
    // The base is Carteira/2 plus the number in ten places; the result can be the letter P as well
    // as a digit.
    MontarDigitoBradescoCarteira(t, 10, ADigito);
}

void TgbBanco094::MontarCampoLivre(const TgbTitulo& t, Montagem& ACampo) const
{
    // 12 + 10 + 2 + 1 fill the 25 places.
    ACampo.zeros(cedente(t).CodigoCedenteUtf8(), 12).zeros(t.NossoNumeroUtf8(), 10).zeros(t.CarteiraUtf8(), 2).bruto("3");
}

void TgbBanco094::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    const TgbContaBancaria& c = conta(t);
    const QString codigo = cedente(t).CodigoCedente();
    // Seven is the minimum: a nine-character code keeps all nine places.
    const int largura = qMax(7, static_cast<int>(codigo.size()));
    AAgenciaCodigoCedente = z(c.CodigoAgencia(), 4) + QLatin1Char('-') + c.DigitoAgencia() + QLatin1Char('/')
        + z(codigo, largura) + QLatin1Char('-') + cedente(t).DigitoCodigoCedente();
    // A longer number is cut to its first ten characters, so 123456789012 prints as 1234567890.
    ANossoNumero = z(t.NossoNumero().left(10), 10) + QLatin1Char('-') + CalcularDigitoNossoNumero(t);
    ACarteira = z(t.Carteira(), 2);
    AEspecieDocumento = QStringLiteral("DM");
    usoBancoFitado(t, 7, AUsoBanco);
}

} // namespace kavro::banking
