/*
 * Builds the slip data of bank 756 around moduloSicoob, the digit routine that ModuloSicoob also
 * offers for a QString. The digit's base holds the beneficiary code at nine positions, while the
 * free field and the slip take it from beneficiario, which drops leading zeros and fits it to six.
 */
#include "banking/gbCob756.h"

#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

namespace {

// The beneficiary code without its leading zeros (RemoverZerosEsquerda), fitted to six digits.
Montagem& beneficiario(const TgbTitulo& t, Montagem& m)
{
    const std::string_view codigo = cedente(t).CodigoCedenteUtf8();
    // The scan also stops at a minus sign. "0001234" gives "1234" and then "001234"; a code that
    // is empty or all zeros becomes an empty view to be fitted to six.
    const std::size_t inicio = codigo.find_first_of("-123456789");
    return m.zeros(inicio == std::string_view::npos ? std::string_view() : codigo.substr(inicio), 6);
}

int moduloSicoob(std::string_view valor)
{
    static const int pesos[] = {3, 1, 9, 7};
    int soma = 0;
    // The weights start at the left, so padding changes the result: "1" sums to 3 and gives 8,
    // while "01" sums to 1 and gives 0. Callers must therefore keep their field widths fixed.
    for (std::size_t i = 0; i < valor.size(); ++i) {
        const char c = valor[i];
        if (c < '0' || c > '9')
            ErroNaoDigito(valor, i);
        soma += (c - '0') * pesos[i % 4];
    }
    const int resto = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which do not fit one digit.
    return resto <= 1 ? 0 : 11 - resto;
}

} // namespace

QString ModuloSicoob(const QString& Valor)
{
    return QString::number(moduloSicoob(Valor.toStdString()));
}

QString TgbBanco756::GetNomeBanco() const
{
    return QStringLiteral("SICOOB");
}

void TgbBanco756::MontarDigitoNossoNumero(const TgbTitulo& t, Montagem& ADigito) const
{
    Montagem base;
    base.zeros(conta(t).CodigoAgenciaUtf8(), 4)
        .zeros(cedente(t).CodigoCedenteUtf8(), 9)
        .zeros(cedente(t).DigitoCodigoCedenteUtf8(), 1)
        .zeros(t.NossoNumeroUtf8(), 7);
    ADigito.digito(moduloSicoob(base.texto()));
}

void TgbBanco756::MontarCampoLivre(const TgbTitulo& t, Montagem& ACampo) const
{
    Montagem dv;
    MontarDigitoNossoNumero(t, dv);
    // Carteira goes in twice, in one position before the agency and in two after it. The total is
    // 1 + 4 + 2 + 6 + 1 + 7 + 1 + 3 = 25.
    ACampo.zeros(t.CarteiraUtf8(), 1).zeros(conta(t).CodigoAgenciaUtf8(), 4).zeros(t.CarteiraUtf8(), 2);
    beneficiario(t, ACampo)
        .zeros(cedente(t).DigitoCodigoCedenteUtf8(), 1)
        .zeros(t.NossoNumeroUtf8(), 7)
        .zeros(dv.texto(), 1)
        .campo(t.ParcelaUtf8(), 3, true, '0');
}

void TgbBanco756::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    Montagem codigo;
    beneficiario(t, codigo);
    AAgenciaCodigoCedente = z(conta(t).CodigoAgencia(), 4) + QLatin1Char('/') + codigo.paraQString()
        + cedente(t).DigitoCodigoCedente();
    ANossoNumero = z(t.NossoNumero(), 7);
    // The digit is printed only when the account asks for it; the free field carries it either
    // way.
    if (conta(t).ImprimirDigitoBoleto == 1)
        ANossoNumero += QLatin1Char('-') + CalcularDigitoNossoNumero(t);
    ACarteira = z(t.Carteira(), 1);
    AEspecieDocumento = QStringLiteral("DM");
    AUsoBanco = Aparar(conta(t).UsoBanco());
}

} // namespace kavro::banking
