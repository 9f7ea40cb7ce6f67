#include "banking/gbCob237.h"

#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

namespace {

// The Safra number of titles whose account has Safra as correspondent: NossoNumero/8 and its digit.
QString numeroSafra(const TgbTitulo& t)
{
    const QString numero = z(t.NossoNumero, 8);
    return numero + Modulo11Variante(numero, 9);
}

} // namespace

QString DigitoBradesco(const QString& ABase)
{
    const int resto = Modulo11(ABase, 7, true).toInt();
    if (resto == 0)
        return QStringLiteral("0");
    if (resto == 1)
        return QStringLiteral("P");
    return QString::number(11 - resto);
}

QString TgbBanco237::GetNomeBanco() const
{
    return QStringLiteral("BRADESCO S.A.");
}

QString TgbBanco237::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    const QString banco = correspondente(t);
    QString base;
    if (banco == QLatin1String("320"))
        base = z(t.Carteira, 2) + z(conta(t).CodigoAgenciaCorrespondente, 2) + z(t.NossoNumero, 9);
    else if (banco == QLatin1String("422"))
        base = z(t.Carteira, 2) + anoCorrente2() + numeroSafra(t);
    else
        base = z(t.Carteira, 2) + z(t.NossoNumero, 11);
    return DigitoBradesco(base);
}

QString TgbBanco237::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    const QString banco = correspondente(t);
    const QString inicio = z(conta(t).CodigoAgencia, 4) + z(t.Carteira, 2);
    if (banco == QLatin1String("229") || banco == QLatin1String("707"))
        return inicio + z(t.NossoNumero, 11) + z(cedente(t).CodigoCedente, 7) + QLatin1Char('0');
    if (banco == QLatin1String("422"))
        return inicio + anoCorrente2() + numeroSafra(t) + z(conta(t).NumeroConta, 7) + QLatin1Char('0');
    return inicio + z(t.NossoNumero, 11) + z(conta(t).NumeroConta, 7) + QLatin1Char('0');
}

void TgbBanco237::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    const TgbContaBancaria& c = conta(t);
    const int largura = qMax(7, static_cast<int>(cedente(t).CodigoCedente.size()));
    AAgenciaCodigoCedente = z(c.CodigoAgencia, 4) + QLatin1Char('-') + c.DigitoAgencia + QLatin1Char('/')
        + z(cedente(t).CodigoCedente, largura) + QLatin1Char('-') + cedente(t).DigitoCodigoCedente;
    const QString dv = CalcularDigitoNossoNumero(t);
    const QString banco = correspondente(t);
    AEspecieDocumento = QStringLiteral("DM");
    if (banco.isEmpty() && c.NossoNumeroRegraPadrao == 1) {
        ANossoNumero = z(t.Carteira, 3) + QLatin1Char('/') + z(t.NossoNumero.left(4), 4) + QLatin1Char('/')
            + z(t.NossoNumero, 7) + QLatin1Char('-') + dv;
        ACarteira = z(t.Carteira, 3);
        usoBancoFitado(t, 7, AUsoBanco);
    } else if (banco != QLatin1String("422")) {
        ANossoNumero = z(t.Carteira, 2) + QLatin1Char('/') + z(t.NossoNumero, 11) + QLatin1Char('-') + dv;
        ACarteira = z(t.Carteira, 2);
        AUsoBanco = c.UsoBanco;
    } else {
        ANossoNumero = z(t.Carteira, 2) + QLatin1Char('/') + anoCorrente2() + z(t.NossoNumero, 8)
            + Modulo11Variante(t.NossoNumero, 9) + QLatin1Char('-') + dv;
        ACarteira = z(t.Carteira, 2);
        AUsoBanco = Aparar(c.UsoBanco);
        if (AUsoBanco.isEmpty())
            AUsoBanco = QStringLiteral("CIP130");
    }
}

} // namespace kavro::banking
