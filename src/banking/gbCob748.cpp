/*
 * Builds the slip data of bank 748. agenciaPostoBeneficiario supplies the same eleven positions to
 * the nosso-número digit and to the free field, which ends in a second modulo 11 digit over its
 * own content. A change in that helper therefore changes both digits as well as the bar code.
 */
#include "banking/gbCob748.h"

#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

namespace {

// Agency/4, post/2 and the beneficiary code/5 (the account number/5 when there is no code) appended to m.
Montagem& agenciaPostoBeneficiario(const TgbTitulo& t, Montagem& m)
{
    m.zeros(conta(t).CodigoAgenciaUtf8(), 4).zeros(conta(t).PostoAgenciaUtf8(), 2);
    Montagem codigo;
    codigo.zeros(cedente(t).CodigoCedenteUtf8(), 5);
    // An empty code is fitted to zeros, so this test covers missing and all-zero codes alike; the
    // account number then takes the five positions.
    if (codigo.texto() == "00000")
        return m.zeros(conta(t).NumeroContaUtf8(), 5);
    return m.bruto(codigo.texto());
}

} // namespace

QString TgbBanco748::GetNomeBanco() const
{
    return QStringLiteral("SICREDI");
}

void TgbBanco748::MontarDigitoNossoNumero(const TgbTitulo& t, Montagem& ADigito) const
{
    Montagem base;
    agenciaPostoBeneficiario(t, base).zeros(t.NossoNumeroUtf8(), 8);
    ADigito.digito(Modulo11Digito(base.texto(), 9));
}

void TgbBanco748::MontarCampoLivre(const TgbTitulo& t, Montagem& ACampo) const
{
    Montagem numeroDigito;
    numeroDigito.bruto(t.NossoNumeroUtf8());
    MontarDigitoNossoNumero(t, numeroDigito);
    // The start is kept so that the last digit covers only the 24 positions written here: 1 + 1 +
    // 9 + 11 + 2.
    const std::size_t inicio = ACampo.tamanho();
    ACampo.bruto(t.CobrancaRegistrada == 1 ? "1" : "3").zeros(t.CarteiraUtf8(), 1).zeros(numeroDigito.texto(), 9);
    agenciaPostoBeneficiario(t, ACampo).bruto("10");
    ACampo.digito(Modulo11Digito(ACampo.texto().substr(inicio), 9));
}

void TgbBanco748::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    const QString numero = t.NossoNumero();
    AAgenciaCodigoCedente = z(conta(t).CodigoAgencia(), 4) + QLatin1Char('.') + conta(t).PostoAgencia()
        + QLatin1Char('.') + z(cedente(t).CodigoCedente(), 5);
    // Two digits, a slash and the next six: "07200003" prints as "07/200003-" followed by the
    // digit.
    ANossoNumero = z(numero.left(2), 2) + QLatin1Char('/') + z(numero.mid(2, 6), 6) + QLatin1Char('-')
        + CalcularDigitoNossoNumero(t);
    ACarteira = z(t.Carteira(), 3);
    AEspecieDocumento = QStringLiteral("DM");
    usoBancoFitado(t, 7, AUsoBanco);
}

} // namespace kavro::banking
