#include "banking/gbCob021.h"

#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

namespace {

int digito(QChar c)
{
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
        throw ErroConversao(QStringLiteral("'%1' não é um valor inteiro válido").arg(c));
    return c.unicode() - '0';
}

} // namespace

int Modulo10Asbace(const QString& T)
{
    int soma = 0;
    int peso = 2;
    for (qsizetype i = T.size() - 1; i >= 0; --i) {
        int produto = digito(T.at(i)) * peso;
        if (produto > 9)
            produto -= 9;
        soma += produto;
        peso = peso == 2 ? 1 : 2;
    }
    return soma % 10 == 0 ? 0 : 10 - soma % 10;
}

int SegundoDigitoAsbace(const QString& T, int& k1)
{
    for (;;) {
        const int resto = Modulo11(T + QString::number(k1), 7, true).toInt();
        if (resto == 0)
            return 0;
        if (resto > 1)
            return 11 - resto;
        k1 = (k1 + 1) % 10;
    }
}

QString DuploDigitoAsbace(const QString& T)
{
    int k1 = Modulo10Asbace(T);
    const int k2 = SegundoDigitoAsbace(T, k1);
    return QString::number(k1) + QString::number(k2);
}

QString TgbBanco021::GetNomeBanco() const
{
    return QStringLiteral("BANESTES");
}

QString TgbBanco021::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    const QString numero = z(t.NossoNumero, 8);
    const QString d1 = Modulo11(numero, 9);
    const QString d2 = Modulo11(numero + d1, 10);
    return d1 + d2;
}

QString TgbBanco021::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    const TgbContaBancaria& c = conta(t);
    const QString chave = z(t.NossoNumero, 8) + z(c.NumeroConta.left(11) + c.DigitoConta, 11)
        + QStringLiteral("4") + QStringLiteral("021");
    return chave + DuploDigitoAsbace(chave);
}

void TgbBanco021::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    const TgbContaBancaria& c = conta(t);
    AAgenciaCodigoCedente = z(c.CodigoAgencia, 4) + QLatin1Char('/') + z(cedente(t).CodigoCedente, 11)
        + QLatin1Char('-') + cedente(t).DigitoCodigoCedente;
    ANossoNumero = z(t.NossoNumero, 8) + QLatin1Char('-') + CalcularDigitoNossoNumero(t);
    ACarteira = z(t.Carteira, 2);
    AEspecieDocumento = QStringLiteral("DM");
    AUsoBanco = Aparar(c.UsoBanco);
}

} // namespace kavro::banking
