#include "banking/gbCob422.h"

#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

QString TgbBanco422::GetNomeBanco() const
{
    return QStringLiteral("Banco Safra");
}

QString TgbBanco422::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    return Modulo11Variante(z(t.NossoNumero, 8), 9);
}

QString TgbBanco422::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    return QStringLiteral("7") + z(conta(t).CodigoAgencia, 5) + z(conta(t).NumeroConta, 8)
        + z(cedente(t).DigitoCodigoCedente, 1) + z(t.NossoNumero, 8) + z(CalcularDigitoNossoNumero(t), 1)
        + QStringLiteral("2");
}

void TgbBanco422::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    AAgenciaCodigoCedente = z(conta(t).CodigoAgencia, 5) + QLatin1Char('/') + z(cedente(t).CodigoCedente, 8)
        + QLatin1Char('-') + z(cedente(t).DigitoCodigoCedente, 1);
    ANossoNumero = z(t.NossoNumero, 8) + QLatin1Char('-') + CalcularDigitoNossoNumero(t);
    ACarteira = z(t.Carteira, 2);
    AEspecieDocumento = QStringLiteral("DM");
    AUsoBanco = Aparar(conta(t).UsoBanco);
}

} // namespace kavro::banking
