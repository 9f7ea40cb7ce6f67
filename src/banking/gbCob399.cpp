#include "banking/gbCob399.h"

#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

namespace {

bool registrada(const TgbTitulo& t)
{
    return t.CobrancaRegistrada != 0;
}

// Accounts at the correspondent 637 with a one-character digit have six digits.
bool contaSeisDigitos(const TgbTitulo& t)
{
    return correspondente(t) == QLatin1String("637") && conta(t).DigitoConta.size() == 1;
}

} // namespace

QString TgbBanco399::GetNomeBanco() const
{
    return QStringLiteral("HSBC");
}

QString TgbBanco399::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    if (registrada(t))
        return Modulo11(z(t.NossoNumero, 10), 7);
    return Modulo11(t.NossoNumero, 9);
}

QString TgbBanco399::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    const TgbContaBancaria& c = conta(t);
    if (!registrada(t)) {
        const QString semFinal = t.NossoNumero.left(qMax<qsizetype>(0, t.NossoNumero.size() - 3));
        return z(cedente(t).CodigoCedente, 7) + z(semFinal, 13) + z(t.DataJuliana, 4) + QStringLiteral("2");
    }
    QString numeroConta;
    if (correspondente(t) != QLatin1String("637"))
        numeroConta = z(c.NumeroConta, 5) + z(c.DigitoConta, 2);
    else if (contaSeisDigitos(t))
        numeroConta = z(c.NumeroConta, 6) + c.DigitoConta;
    else
        numeroConta = z(c.NumeroConta, 5) + c.DigitoConta;
    return z(t.NossoNumero, 10) + CalcularDigitoNossoNumero(t) + z(c.CodigoAgencia, 4) + numeroConta
        + QStringLiteral("001");
}

void TgbBanco399::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    AEspecieDocumento.clear();
    if (t.CobrancaRegistrada != 1)
        return;
    const TgbContaBancaria& c = conta(t);
    const QString numeroConta = contaSeisDigitos(t) ? z(c.NumeroConta, 6) + QLatin1Char('-') + c.DigitoConta
                                                    : z(c.NumeroConta, 5) + QLatin1Char('-') + z(c.DigitoConta, 2);
    AAgenciaCodigoCedente = z(c.CodigoAgencia, 4) + QLatin1Char('/') + numeroConta;
    ANossoNumero = z(t.NossoNumero, 10) + QLatin1Char('-') + CalcularDigitoNossoNumero(t);
    AUsoBanco = Aparar(c.UsoBanco);
    Q_UNUSED(ACarteira);
}

} // namespace kavro::banking
