/*
 * Computes the slip data of Banestes, whose free field closes with a two-digit key over its own
 * first 23 digits. The first key digit comes from a modulo 10 sum and the second from a modulo 11
 * remainder that includes the first. The second step may change the first digit, so the two are
 * written only after both are settled. The QString functions wrap the same helpers that the free
 * field uses.
 */
#include "banking/gbCob021.h"

#include "banking/RegrasComuns.h"

#include <string>

namespace kavro::banking {

using namespace regras;

namespace {

int digito(char c, std::string_view texto, std::size_t i)
{
    // Any other character would put a meaningless value into the sum, so the text and the byte
    // position go to ErroNaoDigito.
    if (c < '0' || c > '9')
        ErroNaoDigito(texto, i);
    return c - '0';
}

int modulo10Asbace(std::string_view t)
{
    int soma = 0;
    int peso = 2;
    // Testing before the decrement lets the unsigned index stop at zero; an empty text gives sum 0
    // and digit 0.
    for (std::size_t i = t.size(); i-- > 0;) {
        int produto = digito(t[i], t, i) * peso;
        // Taking off 9 equals adding the product's two digits: for "79", 9 * 2 = 18 becomes 9,
        // plus 7 * 1 gives 16, so the digit is 4.
        if (produto > 9)
            produto -= 9;
        soma += produto;
        peso = 3 - peso;
    }
    return soma % 10 == 0 ? 0 : 10 - soma % 10;
}

// The second digit over T followed by k1; k1 is raised (9 to 0) while the remainder is 1.
int segundoDigitoAsbace(std::string_view t, int& k1)
{
    Montagem texto;
    texto.bruto(t).digito(k1);
    for (;;) {
        const int resto = Modulo11Resto(texto.texto(), 7);
        if (resto == 0)
            return 0;
        // Remainders from 2 up give one digit, such as 5 to 6; remainder 1 would give 10, which
        // does not fit, hence the retry with another k1.
        if (resto > 1)
            return 11 - resto;
        k1 = (k1 + 1) % 10;
        texto.limpar();
        texto.bruto(t).digito(k1);
    }
}

void duploDigitoAsbace(std::string_view t, Montagem& saida)
{
    int k1 = modulo10Asbace(t);
    // Must run before the output is written, since it may raise k1.
    const int k2 = segundoDigitoAsbace(t, k1);
    saida.digito(k1).digito(k2);
}

std::string utf8(const QString& texto)
{
    return texto.toStdString();
}

} // namespace

int Modulo10Asbace(const QString& T)
{
    // The temporary string lives until the end of this statement, so the view passed on stays
    // valid during the call.
    return modulo10Asbace(utf8(T));
}

int SegundoDigitoAsbace(const QString& T, int& k1)
{
    return segundoDigitoAsbace(utf8(T), k1);
}

QString DuploDigitoAsbace(const QString& T)
{
    Montagem chave;
    duploDigitoAsbace(utf8(T), chave);
    return chave.paraQString();
}

QString TgbBanco021::GetNomeBanco() const
{
    return QStringLiteral("BANESTES");
}

void TgbBanco021::MontarDigitoNossoNumero(const TgbTitulo& t, Montagem& ADigito) const
{
    Montagem numero;
    numero.zeros(t.NossoNumeroUtf8(), 8);
    const int d1 = Modulo11Digito(numero.texto(), 9);
    // The first digit joins the number here, so the second one is computed over nine digits, not
    // eight.
    numero.digito(d1);
    ADigito.digito(d1).digito(Modulo11Digito(numero.texto(), 10));
}

void TgbBanco021::MontarCampoLivre(const TgbTitulo& t, Montagem& ACampo) const
{
    const TgbContaBancaria& c = conta(t);
    Montagem contaDigito;
    contaDigito.bruto(primeirasUnidades(c.NumeroContaUtf8(), 11)).bruto(c.DigitoContaUtf8());
    Montagem chave;
    // Number 1234 and account 567 with digit 8 give 00001234, 00000005678, 4 and 021: 23 digits,
    // which the key brings to 25.
    chave.zeros(t.NossoNumeroUtf8(), 8).zeros(contaDigito.texto(), 11).bruto("4").bruto("021");
    ACampo.bruto(chave.texto());
    duploDigitoAsbace(chave.texto(), ACampo);
}

void TgbBanco021::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    const TgbContaBancaria& c = conta(t);
    AAgenciaCodigoCedente = z(c.CodigoAgencia(), 4) + QLatin1Char('/') + z(cedente(t).CodigoCedente(), 11)
        + QLatin1Char('-') + cedente(t).DigitoCodigoCedente();
    ANossoNumero = z(t.NossoNumero(), 8) + QLatin1Char('-') + CalcularDigitoNossoNumero(t);
    ACarteira = z(t.Carteira(), 2);
    AEspecieDocumento = QStringLiteral("DM");
    AUsoBanco = Aparar(c.UsoBanco());
}

} // namespace kavro::banking
