/*
 * Holds the Bradesco slip rules and the helpers that other banks here reuse for their digit and
 * free field. The bank class first looks at the account's correspondent bank: without one, the
 * shared helpers do the work, while certain correspondents change the digit's base, the free field
 * or the printed number. The digit and the free field react to different sets of correspondents,
 * so a change for one bank has to be checked in each method separately.
 */
#include "banking/gbCob237.h"

#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

namespace {

// The Safra number of titles whose account has Safra as correspondent: NossoNumero/8 and its digit.
void numeroSafra(const TgbTitulo& t, Montagem& saida)
{
    // The output may already hold other parts, so the digit is taken over just the eight places
    // added here.
    const std::size_t inicio = saida.tamanho();
    saida.zeros(t.NossoNumeroUtf8(), 8);
    saida.digito(Modulo11VarianteDigito(saida.texto().substr(inicio, 8), 9));
}

} // namespace

void MontarDigitoBradesco(std::string_view ABase, Montagem& ADigito)
{
    // Remainders 0 and 1 need branches of their own because 11 - r would give 11 and 10, two
    // characters. From 2 to 10 the result runs from 9 down to 1.
    const int resto = Modulo11Resto(ABase, 7);
    if (resto == 0)
        ADigito.caractere('0');
    else if (resto == 1)
        ADigito.caractere('P');
    else
        ADigito.digito(11 - resto);
}

void MontarDigitoBradescoCarteira(const TgbTitulo& t, int ALarguraNumero, Montagem& ADigito)
{
    Montagem base;
    base.zeros(t.CarteiraUtf8(), 2).zeros(t.NossoNumeroUtf8(), ALarguraNumero);
    MontarDigitoBradesco(base.texto(), ADigito);
}

void MontarCampoLivreBradesco(const TgbTitulo& t, Montagem& ACampo)
{
    ACampo.zeros(conta(t).CodigoAgenciaUtf8(), 4)
        .zeros(t.CarteiraUtf8(), 2)
        .zeros(t.NossoNumeroUtf8(), 11)
        .zeros(conta(t).NumeroContaUtf8(), 7)
        .bruto("0");
}

QString DigitoBradesco(const QString& ABase)
{
    Montagem digito;
    // The result is text rather than a number, since it may be P.
    MontarDigitoBradesco(ABase.toStdString(), digito);
    return digito.paraQString();
}

QString TgbBanco237::GetNomeBanco() const
{
    return QStringLiteral("BRADESCO S.A.");
}

void TgbBanco237::MontarDigitoNossoNumero(const TgbTitulo& t, Montagem& ADigito) const
{
    const std::string_view banco = correspondenteUtf8(t);
    // Correspondents 229 and 707 also take this path: their number keeps the common digit,
    // although their free field differs.
    if (banco != "320" && banco != "422") {
        MontarDigitoBradescoCarteira(t, 11, ADigito);
        return;
    }
    Montagem base;
    base.zeros(t.CarteiraUtf8(), 2);
    // Each variant puts eleven places after the carteira, like the common rule: 2 + 9 for 320, and
    // year, eight-digit number and its digit, 2 + 8 + 1, for 422.
    if (banco == "320")
        base.zeros(conta(t).CodigoAgenciaCorrespondenteUtf8(), 2).zeros(t.NossoNumeroUtf8(), 9);
    else
        numeroSafra(t, anoCorrente2(base));
    MontarDigitoBradesco(base.texto(), ADigito);
}

void TgbBanco237::MontarCampoLivre(const TgbTitulo& t, Montagem& ACampo) const
{
    const std::string_view banco = correspondenteUtf8(t);
    // Correspondent 320 stays with the common field here, even though its check digit has its own
    // base.
    if (banco != "229" && banco != "707" && banco != "422") {
        MontarCampoLivreBradesco(t, ACampo);
        return;
    }
    ACampo.zeros(conta(t).CodigoAgenciaUtf8(), 4).zeros(t.CarteiraUtf8(), 2);
    // For 422 the eleven number places are year, number and digit, followed by the account; for
    // 229 and 707 the cedente code stands where the account would be. Both reach 25 places with
    // the final zero.
    if (banco == "422") {
        numeroSafra(t, anoCorrente2(ACampo));
        ACampo.zeros(conta(t).NumeroContaUtf8(), 7);
    } else {
        ACampo.zeros(t.NossoNumeroUtf8(), 11).zeros(cedente(t).CodigoCedenteUtf8(), 7);
    }
    ACampo.bruto("0");
}

void TgbBanco237::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    const TgbContaBancaria& c = conta(t);
    const QString codigo = cedente(t).CodigoCedente();
    const int largura = qMax(7, static_cast<int>(codigo.size()));
    AAgenciaCodigoCedente = z(c.CodigoAgencia(), 4) + QLatin1Char('-') + c.DigitoAgencia() + QLatin1Char('/')
        + z(codigo, largura) + QLatin1Char('-') + cedente(t).DigitoCodigoCedente();
    const QString dv = CalcularDigitoNossoNumero(t);
    const QString banco = correspondente(t);
    const QString nossoNumero = t.NossoNumero();
    AEspecieDocumento = QStringLiteral("DM");
    // The default format needs both conditions; an account without correspondent but with another
    // setting falls through to the next branch.
    if (banco.isEmpty() && c.NossoNumeroRegraPadrao == 1) {
        ANossoNumero = z(t.Carteira(), 3) + QLatin1Char('/') + z(nossoNumero.left(4), 4) + QLatin1Char('/')
            + z(nossoNumero, 7) + QLatin1Char('-') + dv;
        ACarteira = z(t.Carteira(), 3);
        usoBancoFitado(t, 7, AUsoBanco);
    } else if (banco != QLatin1String("422")) {
        ANossoNumero = z(t.Carteira(), 2) + QLatin1Char('/') + z(nossoNumero, 11) + QLatin1Char('-') + dv;
        ACarteira = z(t.Carteira(), 2);
        // Copied as it is, while the 422 branch passes it through Aparar.
        AUsoBanco = c.UsoBanco();
    } else {
        ANossoNumero = z(t.Carteira(), 2) + QLatin1Char('/') + anoCorrente2() + z(nossoNumero, 8)
            + Modulo11Variante(nossoNumero, 9) + QLatin1Char('-') + dv;
        ACarteira = z(t.Carteira(), 2);
        // Goes through Aparar before the test, so the fallback text depends on the processed
        // value, not on the raw one.
        AUsoBanco = Aparar(c.UsoBanco());
        if (AUsoBanco.isEmpty())
            AUsoBanco = QStringLiteral("CIP130");
    }
}

} // namespace kavro::banking
