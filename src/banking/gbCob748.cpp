#include "banking/gbCob748.h"

#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

namespace {

// The beneficiary code, or the account number when there is none.
QString beneficiario(const TgbTitulo& t)
{
    const QString codigo = z(cedente(t).CodigoCedente, 5);
    return codigo == QLatin1String("00000") ? z(conta(t).NumeroConta, 5) : codigo;
}

} // namespace

QString TgbBanco748::GetNomeBanco() const
{
    return QStringLiteral("SICREDI");
}

QString TgbBanco748::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    return Modulo11(z(conta(t).CodigoAgencia, 4) + z(conta(t).PostoAgencia, 2) + beneficiario(t)
                        + z(t.NossoNumero, 8),
                    9);
}

QString TgbBanco748::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    const QString campo = (t.CobrancaRegistrada == 1 ? QStringLiteral("1") : QStringLiteral("3")) + z(t.Carteira, 1)
        + z(t.NossoNumero + CalcularDigitoNossoNumero(t), 9) + z(conta(t).CodigoAgencia, 4)
        + z(conta(t).PostoAgencia, 2) + beneficiario(t) + QStringLiteral("10");
    return campo + Modulo11(campo, 9);
}

void TgbBanco748::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    AAgenciaCodigoCedente = z(conta(t).CodigoAgencia, 4) + QLatin1Char('.') + conta(t).PostoAgencia
        + QLatin1Char('.') + z(cedente(t).CodigoCedente, 5);
    ANossoNumero = z(t.NossoNumero.left(2), 2) + QLatin1Char('/') + z(t.NossoNumero.mid(2, 6), 6) + QLatin1Char('-')
        + CalcularDigitoNossoNumero(t);
    ACarteira = z(t.Carteira, 3);
    AEspecieDocumento = QStringLiteral("DM");
    usoBancoFitado(t, 7, AUsoBanco);
}

} // namespace kavro::banking
