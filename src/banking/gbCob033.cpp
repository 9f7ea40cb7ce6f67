#include "banking/gbCob033.h"

#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

namespace {

// Numbers of more than seven characters are twelve-digit numbers; the others seven-digit ones.
QString numero(const TgbTitulo& t)
{
    return z(t.NossoNumero, t.NossoNumero.size() > 7 ? 12 : 7);
}

} // namespace

QString TgbBanco033::GetNomeBanco() const
{
    return QStringLiteral("Santander");
}

QString TgbBanco033::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    return Modulo11(numero(t), 9);
}

QString TgbBanco033::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    const QString n = numero(t);
    return QStringLiteral("9") + z(cedente(t).CodigoCedente, 7) + (n.size() == 12 ? n : QStringLiteral("00000") + n)
        + CalcularDigitoNossoNumero(t) + QStringLiteral("0") + z(t.Carteira, 3);
}

void TgbBanco033::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    const QString& codigo = cedente(t).CodigoCedente;
    AAgenciaCodigoCedente = z(conta(t).CodigoAgencia, 4) + QLatin1Char('/') + z(codigo, codigo.size() > 7 ? 9 : 7);
    ANossoNumero = numero(t) + QLatin1Char('-') + CalcularDigitoNossoNumero(t);
    ACarteira = z(t.Carteira, 3);
    AEspecieDocumento = QStringLiteral("DM");
    AUsoBanco = Aparar(conta(t).UsoBanco);
}

} // namespace kavro::banking
