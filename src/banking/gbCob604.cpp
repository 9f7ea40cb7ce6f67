#include "banking/gbCob604.h"

#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

QString TgbBanco604::GetNomeBanco() const
{
    return QStringLiteral("BANCO INDUSTRIAL DO BRASIL");
}

void TgbBanco604::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    const TgbContaBancaria& c = conta(t);
    const TgbCedente& ced = cedente(t);
    const QString dv = CalcularDigitoNossoNumero(t);
    AAgenciaCodigoCedente = z(c.CodigoAgencia, 4) + z(c.DigitoAgencia, 1) + QLatin1Char('/')
        + z(ced.CodigoCedente, 8) + z(ced.DigitoCodigoCedente, 1);
    ANossoNumero = z(c.CodigoAgencia, 4) + z(c.DigitoAgencia, 1) + QLatin1Char('/') + z(t.Carteira, 3)
        + QLatin1Char('/') + z(t.NossoNumero, 10) + QLatin1Char('-') + dv;
    AUsoBanco = Aparar(c.UsoBanco);
    ACarteira = z(t.Carteira, 3);
    AEspecieDocumento = QStringLiteral("DM");
}

} // namespace kavro::banking
