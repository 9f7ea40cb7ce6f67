#include "banking/gbCob745.h"

#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

namespace {

QString convenio(const TgbTitulo& t)
{
    return z(Aparar(cedente(t).CodigoConvenio), 9);
}

} // namespace

QString TgbBanco745::GetNomeBanco() const
{
    return QStringLiteral("CITIBANK");
}

QString TgbBanco745::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    return Modulo11Base9(z(t.NossoNumero, 11));
}

QString TgbBanco745::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    return QStringLiteral("3") + z(t.Carteira, 3) + convenio(t) + z(t.NossoNumero, 11) + CalcularDigitoNossoNumero(t);
}

void TgbBanco745::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    AAgenciaCodigoCedente = z(conta(t).CodigoAgencia, 4) + QLatin1Char('/') + convenio(t);
    // The slip shows ten digits of the eleven that the bar code carries.
    ANossoNumero = z(t.NossoNumero, 10) + QLatin1Char('-') + CalcularDigitoNossoNumero(t);
    if (t.EspecieDocumento == edDuplicataMercantil)
        AEspecieDocumento = QStringLiteral("DM");
    else if (t.EspecieDocumento == edDuplicataMercantialIndicacao)
        AEspecieDocumento = QStringLiteral("DMI");
    AUsoBanco = Aparar(conta(t).UsoBanco);
    Q_UNUSED(ACarteira);
}

} // namespace kavro::banking
