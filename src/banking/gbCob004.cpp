#include "banking/gbCob004.h"

#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

QString TgbBanco004::GetNomeBanco() const
{
    return QStringLiteral("BANCO DO NORDESTE");
}

QString TgbBanco004::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    return Modulo11(z(t.NossoNumero, 7), 9);
}

QString TgbBanco004::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    const TgbContaBancaria& c = conta(t);
    return z(c.CodigoAgencia, 4) + z(c.NumeroConta, 7) + z(c.DigitoConta, 1) + z(t.NossoNumero, 7)
        + z(CalcularDigitoNossoNumero(t), 1) + z(t.Carteira, 2) + QStringLiteral("000");
}

void TgbBanco004::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    const TgbContaBancaria& c = conta(t);
    AAgenciaCodigoCedente = z(c.CodigoAgencia, 4) + QLatin1Char('-') + c.DigitoAgencia + QLatin1Char('/')
        + z(cedente(t).CodigoCedente, 7) + QLatin1Char('-') + cedente(t).DigitoCodigoCedente;
    ANossoNumero = z(t.NossoNumero, 7) + QLatin1Char('-') + CalcularDigitoNossoNumero(t);
    ACarteira = z(t.Carteira, 2);
    AEspecieDocumento = QStringLiteral("DM");
    AUsoBanco = Aparar(c.UsoBanco);
}

} // namespace kavro::banking
