#include "banking/gbCob756.h"

#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

namespace {

// The beneficiary code without its leading zeros, in six digits.
QString beneficiario(const TgbTitulo& t)
{
    return z(RemoverZerosEsquerda(cedente(t).CodigoCedente), 6);
}

} // namespace

QString ModuloSicoob(const QString& Valor)
{
    static const int pesos[] = {3, 1, 9, 7};
    int soma = 0;
    for (qsizetype i = 0; i < Valor.size(); ++i) {
        const QChar c = Valor.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw ErroConversao(QStringLiteral("'%1' não é um valor inteiro válido").arg(c));
        soma += (c.unicode() - '0') * pesos[i % 4];
    }
    const int resto = soma % 11;
    return QString::number(resto <= 1 ? 0 : 11 - resto);
}

QString TgbBanco756::GetNomeBanco() const
{
    return QStringLiteral("SICOOB");
}

QString TgbBanco756::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    return ModuloSicoob(z(conta(t).CodigoAgencia, 4) + z(cedente(t).CodigoCedente, 9)
                        + z(cedente(t).DigitoCodigoCedente, 1) + z(t.NossoNumero, 7));
}

QString TgbBanco756::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    return z(t.Carteira, 1) + z(conta(t).CodigoAgencia, 4) + z(t.Carteira, 2) + beneficiario(t)
        + z(cedente(t).DigitoCodigoCedente, 1) + z(t.NossoNumero, 7) + z(CalcularDigitoNossoNumero(t), 1)
        + esquerdaZeros(t.Parcela, 3);
}

void TgbBanco756::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    AAgenciaCodigoCedente = z(conta(t).CodigoAgencia, 4) + QLatin1Char('/') + beneficiario(t)
        + cedente(t).DigitoCodigoCedente;
    ANossoNumero = z(t.NossoNumero, 7);
    if (conta(t).ImprimirDigitoBoleto == 1)
        ANossoNumero += QLatin1Char('-') + CalcularDigitoNossoNumero(t);
    ACarteira = z(t.Carteira, 1);
    AEspecieDocumento = QStringLiteral("DM");
    AUsoBanco = Aparar(conta(t).UsoBanco);
}

} // namespace kavro::banking
