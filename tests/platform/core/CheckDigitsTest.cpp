// Field fitter, mask formatter and check-digit routines.
#include "Fixtures.h"
#include "platform/core/CheckDigits.h"

#include <QFile>
#include <QLocale>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace kavro {
namespace {

// One line of a CSV file: fields split at the commas outside double quotes, the quotes dropped.
QStringList camposCsv(const QString& linha)
{
    // The list starts with one empty field, so last() is valid from the first character on and an
    // empty line gives one empty field, not none.
    QStringList campos{QString()};
    bool aspas = false;
    for (const QChar c : linha) {
        // A quote only switches the state and is not copied, so a,"b,c",d gives the three fields a
        // / b,c / d.
        if (c == QLatin1Char('"'))
            aspas = !aspas;
        else if (c == QLatin1Char(',') && !aspas)
            campos << QString();
        else
            campos.last() += c;
    }
    return campos;
}

// The columns algorithm, input_digits and expected_dv of each row of the vectors file.
struct Vetor {
    QString algoritmo, entrada, esperado;
};

// The columns are found by their header names, so their order in the file and further columns do
// not matter. A file that cannot be opened and a header lacking one of the three names both give
// an empty list.
std::vector<Vetor> lerVetores(const QString& caminho)
{
    std::vector<Vetor> vetores;
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text))
        return vetores;
    const QStringList cabecalho = camposCsv(QString::fromUtf8(arquivo.readLine()).trimmed());
    const qsizetype a = cabecalho.indexOf(QStringLiteral("algorithm"));
    const qsizetype e = cabecalho.indexOf(QStringLiteral("input_digits"));
    const qsizetype d = cabecalho.indexOf(QStringLiteral("expected_dv"));
    if (a < 0 || e < 0 || d < 0)
        return vetores;
    while (!arquivo.atEnd()) {
        const QStringList campos = camposCsv(QString::fromUtf8(arquivo.readLine()).trimmed());
        // The three names differ, so the highest index is at least 2. A blank line, which splits
        // into a single field, is therefore dropped, and at() stays in range for the rows that are
        // kept.
        if (campos.size() > std::max({a, e, d}))
            vetores.push_back({campos.at(a), campos.at(e), campos.at(d)});
    }
    return vetores;
}

// When esquerda is true the text stands at the left and the filler follows it; otherwise the
// filler comes first. It also decides which end is lost when the text is too long: "123" in 2
// places gives "12" with true and "23" with false.
struct CasoCampo {
    const char* texto;
    int tamanho;
    bool esquerda;
    char preenchimento;
    const char* esperado;
};

TEST(FormatarCampo, FitsCleansAndFills)
{
    const CasoCampo casos[] = {
        {"ação", 6, false, '0', "00ACAO"},
        {"Rua X, 10", 5, true, ' ', "RUA X"},
        {"123", 2, false, '0', "23"},
        {"123", 2, true, '0', "12"},
        {"12", 5, false, '-', "   12"},        // a sign as filler fills with blanks
        {"João?", 5, true, ' ', "JOAO "},      // the question mark becomes a blank
        {"", 4, false, '0', "0000"},
        {"  ab\t", 4, true, 'x', "ABXX"},     // trimmed; a letter filler comes out upper-cased
        {"ÑÇÜéõ", 5, false, '0', "NCUEO"},
        {"Åßº", 3, false, '0', "   "},          // other non-ASCII characters become blanks
        {"50% @a", 6, false, '0', "50% @A"},    // printable signs stay
        {"abc", 0, false, '0', ""},
        {"7", 3, false, '0', "007"},
    };
    for (const CasoCampo& c : casos) {
        EXPECT_EQ(FormatarCampo(QString::fromUtf8(c.texto), c.tamanho, c.esquerda, QLatin1Char(c.preenchimento)),
                  QString::fromUtf8(c.esperado))
            << c.texto << " / " << c.tamanho;
    }
}

TEST(FormatarMascara, PlacesDigitsIntoThePattern)
{
    // A backslash in the pattern makes the next character a literal. The part after the first
    // semicolon tells whether the text brings the literals itself: with 0 only the digits are
    // passed, with 1 "(11) 1234-5678" already holds them. The last part is the character shown in
    // unfilled places. Without a leading "!" the places fill from the left, so "0131" leaves the
    // underscores at the end.
    const struct {
        const char* mascara;
        const char* texto;
        const char* esperado;
    } casos[] = {
        {"!###\\.###\\.###\\-##;0; ", "12345678901", "123.456.789-01"},
        {"!##\\.###\\.###\\/####\\-##;0; ", "12345678000195", "12.345.678/0001-95"},
        {"!###\\.###\\.###\\.###\\-##;0; ", "12345678901", "   .123.456.789-01"}, // fills from the right
        {"#####\\-###;0;_", "0131", "0131_-___"},
        {"(##) ####-####;1;_", "(11) 1234-5678", "(11) 1234-5678"},
        {">LL;0;_", "sp", "SP"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(FormatarMascara(QString::fromUtf8(c.mascara), QString::fromUtf8(c.texto)),
                  QString::fromUtf8(c.esperado))
            << c.mascara;
    }
}

TEST(RemoverZerosEsquerda, StartsAtTheFirstSignificantCharacter)
{
    // Both a digit from 1 to 9 and a minus sign end the skipping, while letters are skipped like
    // zeros: "0a1" gives "1" and "abc" gives nothing. Zeros after the first kept character stay,
    // as in "105".
    const std::pair<const char*, const char*> casos[] = {
        {"000123", "123"}, {"00-5", "-5"}, {"0000", ""}, {"", ""}, {"0a1", "1"}, {"abc", ""}, {"105", "105"},
    };
    for (const auto& [texto, esperado] : casos)
        EXPECT_EQ(RemoverZerosEsquerda(QString::fromUtf8(texto)), QString::fromUtf8(esperado)) << texto;
}

TEST(Modulo10, WeightsTwoAndOneFromTheRight)
{
    // A product of two digits counts as the sum of its digits. For "341910912" the sum from the
    // right is 4+1+9+0+2+9+2+4+6 = 37, and 3 completes it to 40. "0019" sums to 9+1 = 10, which is
    // already complete, so the digit is 0 and not 10.
    const std::pair<const char*, const char*> casos[] = {
        {"3419109123", "9"}, {"0", "0"}, {"", "0"}, {"341910912", "3"}, {"0019", "0"}, {"5", "9"}, {"9", "1"}, // 5x2 = 10 adds 1, 9x2 = 18 adds 9
    };
    for (const auto& [valor, esperado] : casos)
        EXPECT_EQ(Modulo10(QString::fromLatin1(valor)), QLatin1String(esperado)) << valor;
}

TEST(Modulo11, WeightsCycleUpToTheBase)
{
    // With resto false the result is 11 minus the remainder: "341" sums to 1x2 + 4x3 + 3x4 = 26,
    // remainder 4, digit 7. Remainders 0 and 1 would give 11 and 10, which are not single digits,
    // and become 0. With resto true the remainder comes back as it is, so callers must expect two
    // characters.
    const struct {
        const char* valor;
        int base;
        bool resto;
        const char* esperado;
    } casos[] = {
        {"341", 9, false, "7"}, {"237", 9, false, "2"}, {"001", 9, false, "9"}, {"104", 9, false, "0"},
        {"10", 9, true, "3"},
        {"45", 9, false, "0"},        // remainder 0
        {"6", 9, false, "0"},         // remainder 1
        {"5", 9, true, "10"},         // the remainder itself, up to 10
        {"10000000", 9, false, "2"},  // eighth digit from the right weighs 9
        {"10000000", 7, false, "8"},  // ... and 3 with base 7 (2..7, then 2, 3)
        {"", 9, false, "0"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Modulo11(QString::fromLatin1(c.valor), c.base, c.resto), QLatin1String(c.esperado))
            << c.valor << " base " << c.base;
}

TEST(Modulo11, VariantsTreatRemaindersZeroAndOneApart)
{
    // Only remainder 0 separates the variant from the plain routine: "45" gives 1 instead of 0,
    // while "6" with remainder 1 gives 0 in both.
    const struct {
        const char* valor;
        const char* modulo11;
        const char* variante;
    } casos[] = {
        {"45", "0", "1"}, // weighted sum 22, a multiple of 11
        {"6", "0", "0"},  // remainder 1
        {"1", "9", "9"},  // remainder 2
        {"5", "1", "1"},  // remainder 10
    };
    for (const auto& c : casos) {
        EXPECT_EQ(Modulo11(QString::fromLatin1(c.valor), 9, false), QLatin1String(c.modulo11)) << c.valor;
        EXPECT_EQ(Modulo11Base9(QString::fromLatin1(c.valor)), QLatin1String(c.modulo11)) << c.valor;
        EXPECT_EQ(Modulo11Variante(QString::fromLatin1(c.valor), 9, false), QLatin1String(c.variante)) << c.valor;
    }
    EXPECT_EQ(Modulo11Variante(QStringLiteral("5"), 9, true), QStringLiteral("10"));
}

TEST(Modulo10Pesos1973, WeighsFromTheLeft)
{
    // The expected digits agree with a weight of 0 for the first digit, then 1, 9, 7, 3 repeated,
    // and the last digit of the sum as the result: "123" gives 2x1 + 3x9 = 29, so 9. Twenty-one
    // ones make five full cycles of 20, hence 0.
    const std::pair<const char*, const char*> casos[] = {
        {"1", "0"}, {"11", "1"}, {"123", "9"}, {"111111111111111111111", "0"}, {"000000000000000000009", "7"},
    };
    for (const auto& [valor, esperado] : casos)
        EXPECT_EQ(Modulo10Pesos1973(QString::fromLatin1(valor)), QLatin1String(esperado)) << valor;
    EXPECT_THROW(Modulo10Pesos1973(QStringLiteral("1111111111111111111111")), ErroConversao); // 22 digits
}

// Unlike Modulo11, this routine never lets remainder 0 or 1 come out as 0. The second input has
// the weighted sum 286, which is 26 times 11, and still yields 1.
TEST(DigitoGeralCodigoBarra, ZeroIsWrittenAsOne)
{
    // 34194101600000150001091234567812345678900000 without its check digit (4) at position 5.
    EXPECT_EQ(DigitoGeralCodigoBarra(QStringLiteral("3419101600000150001091234567812345678900000")),
              QStringLiteral("4"));
    // Weighted sums with remainders 0 and 1 (11 and 10 as digits) both give 1.
    EXPECT_EQ(DigitoGeralCodigoBarra(QStringLiteral("0019386000000040000000002670001000000000017")),
              QStringLiteral("1"));
    EXPECT_EQ(DigitoGeralCodigoBarra(QStringLiteral("0019376900000135001238012345640420006190018")),
              QStringLiteral("1"));
}

TEST(CheckDigits, NonDigitFailsAsConversionError)
{
    EXPECT_THROW(Modulo10(QStringLiteral("12a")), ErroConversao);
    EXPECT_THROW(Modulo11(QStringLiteral("1 2")), ErroConversao);
    EXPECT_THROW(Modulo11Variante(QStringLiteral("-1")), ErroConversao);
    EXPECT_THROW(Modulo10Pesos1973(QStringLiteral("1x")), ErroConversao);
    EXPECT_THROW(DigitoGeralCodigoBarra(QStringLiteral("341.")), ErroConversao);
    // The message names just the offending character, not the whole text. FAIL() is needed because
    // a call that returned normally would skip the handler and let the test pass.
    try {
        Modulo10(QStringLiteral("7b"));
        FAIL();
    } catch (const ErroConversao& e) {
        EXPECT_EQ(e.message(), QStringLiteral("'b' não é um valor inteiro válido"));
    }
}

TEST(ModuloHsbc, AddsDecimalTextsOfTheLocale)
{
    // The default locale belongs to the whole process, so it is saved here and put back at the
    // end. The checks in between are EXPECT and not ASSERT, since an early return would leave
    // later tests with the Brazilian locale.
    const QLocale anterior;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    EXPECT_EQ(ModuloHsbc(QStringLiteral("1,5"), QStringLiteral("2,25"), QStringLiteral("0")), QStringLiteral("3,75"));
    // Adding these two as binary doubles gives 0.30000000000000004, so this row fails if the sum
    // is written without rounding.
    EXPECT_EQ(ModuloHsbc(QStringLiteral("0,1"), QStringLiteral("0,2"), QStringLiteral("0")), QStringLiteral("0,3"));
    EXPECT_EQ(ModuloHsbc(QStringLiteral("10"), QStringLiteral("-2"), QStringLiteral("0,5")), QStringLiteral("8,5"));
    EXPECT_THROW(ModuloHsbc(QStringLiteral("x"), QStringLiteral("1"), QStringLiteral("1")), ErroConversao);
    QLocale::setDefault(anterior);
}

// Public check-digit vectors: the digitable line's field digits and the bar code's general digit.
TEST(CheckDigits, PublicVectors)
{
    const auto linhas = lerVetores(test::fixturePath(QStringLiteral("vectors/check_digits.csv")));
    KAVRO_REQUIRE_FIXTURE(!linhas.empty(), "vectors/check_digits.csv");
    int conferidos = 0;
    for (const auto& [algoritmo, entrada, esperado] : linhas) {
        // Rows naming another algorithm are passed over without an error and are not counted.
        if (algoritmo == QLatin1String("mod10_febraban")) {
            EXPECT_EQ(Modulo10(entrada), esperado) << entrada.toStdString();
            ++conferidos;
        } else if (algoritmo == QLatin1String("mod11_boleto_general")) {
            EXPECT_EQ(DigitoGeralCodigoBarra(entrada), esperado) << entrada.toStdString();
            ++conferidos;
        }
    }
    // Without this count a renamed algorithm in the file would match no branch, and the test would
    // pass having compared nothing.
    EXPECT_GT(conferidos, 50);
}

} // namespace
} // namespace kavro
