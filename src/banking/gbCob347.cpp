#include "banking/gbCob347.h"

#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

namespace {

// The digit of nosso número, agency and beneficiary code that the free field and the slip carry.
QString digitoAgenciaCedente(const TgbTitulo& t)
{
    return Modulo10(z(t.NossoNumero, 13) + z(conta(t).CodigoAgencia, 4) + z(cedente(t).CodigoCedente, 7));
}

} // namespace

QString TgbBanco347::GetNomeBanco() const
{
    return QStringLiteral("SUDAMERIS");
}

QString TgbBanco347::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    return Modulo11(z(t.Carteira, 2) + z(t.NossoNumero, 6), 9);
}

QString TgbBanco347::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    return z(conta(t).CodigoAgencia, 4) + z(cedente(t).CodigoCedente, 7) + digitoAgenciaCedente(t)
        + z(t.NossoNumero, 13);
}

void TgbBanco347::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    ANossoNumero = z(t.NossoNumero, 13);
    AAgenciaCodigoCedente = z(conta(t).CodigoAgencia, 4) + QLatin1Char('.') + z(cedente(t).CodigoCedente, 7)
        + QLatin1Char('.') + digitoAgenciaCedente(t);
    ACarteira = esquerdaBrancos(t.Carteira, 2);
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
    default:
        AEspecieDocumento.clear();
        break;
    }
    AUsoBanco = Aparar(conta(t).UsoBanco);
}

} // namespace kavro::banking
