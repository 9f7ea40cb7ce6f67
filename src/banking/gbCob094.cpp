#include "banking/gbCob094.h"

#include "banking/RegrasComuns.h"
#include "banking/gbCob237.h"

namespace kavro::banking {

using namespace regras;

QString TgbBanco094::GetNomeBanco() const
{
    return QStringLiteral("Banco FINAXIS");
}

QString TgbBanco094::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    return DigitoBradesco(z(t.Carteira, 2) + z(t.NossoNumero, 10));
}

QString TgbBanco094::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    return z(cedente(t).CodigoCedente, 12) + z(t.NossoNumero, 10) + z(t.Carteira, 2) + QLatin1Char('3');
}

void TgbBanco094::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    const TgbContaBancaria& c = conta(t);
    const int largura = qMax(7, static_cast<int>(cedente(t).CodigoCedente.size()));
    AAgenciaCodigoCedente = z(c.CodigoAgencia, 4) + QLatin1Char('-') + c.DigitoAgencia + QLatin1Char('/')
        + z(cedente(t).CodigoCedente, largura) + QLatin1Char('-') + cedente(t).DigitoCodigoCedente;
    ANossoNumero = z(t.NossoNumero.left(10), 10) + QLatin1Char('-') + CalcularDigitoNossoNumero(t);
    ACarteira = z(t.Carteira, 2);
    AEspecieDocumento = QStringLiteral("DM");
    usoBancoFitado(t, 7, AUsoBanco);
}

} // namespace kavro::banking
