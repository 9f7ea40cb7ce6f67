#include "banking/gbCob653.h"

#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

QString TgbBanco653::GetNomeBanco() const
{
    return QStringLiteral("Banco Indusval S. A. - Voiter");
}

QString TgbBanco653::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    return Modulo10(z(t.NossoNumero, 8));
}

QString TgbBanco653::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    return QStringLiteral("30000") + z(t.NossoNumero, 8) + z(cedente(t).CodigoEmpresaBanco, 8)
        + QStringLiteral("0000");
}

void TgbBanco653::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    AAgenciaCodigoCedente = z(conta(t).CodigoAgencia, 4) + QLatin1Char('/') + z(cedente(t).CodigoCedente, 9)
        + QLatin1Char('-') + cedente(t).DigitoCodigoCedente;
    ANossoNumero = z(t.NossoNumero, 8);
    ACarteira = z(t.Carteira, 3);
    AEspecieDocumento = QStringLiteral("DM");
    AUsoBanco = Aparar(conta(t).UsoBanco);
}

} // namespace kavro::banking
