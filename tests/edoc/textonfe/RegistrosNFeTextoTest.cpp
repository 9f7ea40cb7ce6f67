// The pieces of the NF-e text layout: number formats, the telephone and name rules, the framing of a
// record, the cleaning of accents and the Windows-1252 bytes.
#include "core/U_Utilitarios_Texto.h"
#include "edoc/motor/RegistrosNFeTexto.h"
#include "edoc/textonfe/TextoNFeEntrada.h"

#include <gtest/gtest.h>

namespace kavro::edoc {
namespace {

TEST(RegistrosNFeTexto, NumberFormats)
{
    struct Caso {
        double valor;
        FormatoNFe formato;
        const char* esperado;   // nullptr: beyond the format
    };
    // Limits apply after rounding: 99999.994 becomes 99999.99 and still has five integer digits,
    // while 99999.995 would become 100000.00, a sixth, and is refused. 1.005 and 2.675 lie just
    // below the half in binary but must round up as decimals, and -0.001 must not leave a minus
    // sign before the zero.
    const Caso casos[] = {
        {-12.5, kDinheiroNFe, "-12.50"},
        {0, kDinheiroNFe, "0.00"},
        {-0.001, kDinheiroNFe, "0.00"},
        {0.5, kDinheiroNFe, "0.50"},
        {0.5, kContagemNFe, "1"},
        {2.5, kContagemNFe, "3"},
        {1.5, kQuantidadeNFe, "1.5000"},
        {1.005, kDinheiroNFe, "1.01"},
        {2.675, kDinheiroNFe, "2.68"},
        {1234567.891, kDinheiroNFe, "1234567.89"},
        {12.3456, kPercentualNFe, "12.35"},
        {99999.994, kPercentualNFe, "99999.99"},
        {99999.995, kPercentualNFe, nullptr},
        {123456.0, kPercentualNFe, nullptr},
        {1234.5, kPesoNFe, "1234.500"},
        {999999999999999.0, kDinheiroNFe, "999999999999999.00"},
        {1e15, kDinheiroNFe, nullptr},
        {-1e15, kDinheiroNFe, nullptr},
        {99999999999.0, kValorUnitarioNFe, "99999999999.0000"},
        {123456789012.0, kValorUnitarioNFe, nullptr},
    };
    for (const Caso& c : casos) {
        const auto r = formataNumeroNFe(c.valor, c.formato.inteiros, c.formato.decimais);
        if (c.esperado) {
            // Stops the test before an absent result is dereferenced below.
            ASSERT_TRUE(r.has_value()) << c.valor;
            EXPECT_EQ(*r, QLatin1String(c.esperado)) << c.valor;
        } else {
            EXPECT_FALSE(r.has_value()) << c.valor;
        }
    }
}

TEST(RegistrosNFeTexto, TelephoneRule)
{
    EXPECT_EQ(telefoneNFe(QStringLiteral("3321-4455")), QStringLiteral("33214455"));          // 8 digits
    EXPECT_EQ(telefoneNFe(QStringLiteral("(67) 3321-4455")), QStringLiteral("6733214455"));   // 10
    EXPECT_EQ(telefoneNFe(QStringLiteral("067 3321-4455")), QStringLiteral("6733214455"));    // 11: the first dropped
    EXPECT_EQ(telefoneNFe(QStringLiteral("+55 67 3321-4455")), QStringLiteral("5673321445")); // 12: the 2nd to the 11th
    // Text without digits gives one blank rather than an empty field, whether it is null or
    // letters only.
    EXPECT_EQ(telefoneNFe(QString()), QStringLiteral(" "));
    EXPECT_EQ(telefoneNFe(QStringLiteral("ramal")), QStringLiteral(" "));
}

TEST(RegistrosNFeTexto, InitialCapitals)
{
    // A blank, an apostrophe and a hyphen each start a new capital, the other letters are lowered
    // with their accents kept, and short words such as DO get no exception.
    EXPECT_EQ(iniciaisMaiusculas(QStringLiteral("SÃO JOSÉ DO RIO PRETO")), QStringLiteral("São José Do Rio Preto"));
    EXPECT_EQ(iniciaisMaiusculas(QStringLiteral("santa bárbara d'oeste")), QStringLiteral("Santa Bárbara D'Oeste"));
    EXPECT_EQ(iniciaisMaiusculas(QStringLiteral("MOGI-MIRIM")), QStringLiteral("Mogi-Mirim"));
}

TEST(RegistrosNFeTexto, RecordFramingAndCleanValues)
{
    TextoRegistrosNFe t;
    t.registro(QStringLiteral("M"));
    t.registro(QStringLiteral("X05"), {QString()});
    // Each separator or line-break character inside a value turns into its own blank: " | " gives
    // three, CR LF two. A value list of one empty text still writes its field (X05||), unlike no
    // list at all (M|).
    t.registro(QStringLiteral("E"), {QStringLiteral("Agro | Sul\r\nLtda"), QStringLiteral(" "), QString()});
    EXPECT_EQ(t.texto(), QStringLiteral("M|\rX05||\rE|Agro   Sul  Ltda| ||\r"));
    EXPECT_EQ(registroCabecalhoNFe(1), QStringLiteral("NOTA FISCAL|1|\r"));
    EXPECT_EQ(registroCabecalhoNFe(12), QStringLiteral("NOTA FISCAL|12|\r"));
}

TEST(RegistrosNFeTexto, AccentCleaning)
{
    struct Caso {
        const char16_t* texto;
        const char16_t* esperado;
    };
    // Ü and ü stay, quotes and apostrophes become blanks, and the pipe and carriage return pass
    // through, so cleaning a joined text keeps its record structure.
    const Caso casos[] = {
        {u"São José", u"Sao Jose"},
        {u"AÇÚCAR e maçã", u"ACUCAR e maca"},
        {u"Müller Ü", u"Müller Ü"},
        {u"Pesagem \"rodoviária\"", u"Pesagem  rodoviaria "},
        {u"D'Ávila", u"D Avila"},
        {u"A|B\rC", u"A|B\rC"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(core::removeAcentos(QString::fromUtf16(c.texto)), QString::fromUtf16(c.esperado));
}

TEST(RegistrosNFeTexto, Windows1252Bytes)
{
    // The euro sign tells Windows-1252 (0x80) from Latin-1, which has no byte for it. A hex escape
    // swallows every hex digit after it, so the character that follows must not be one.
    EXPECT_EQ(textoWindows1252(QStringLiteral("Ü|€\r")), QByteArray("\xDC|\x80\r"));
    EXPECT_EQ(textoWindows1252(QStringLiteral("ç")), QByteArray("\xE7"));
}

} // namespace
} // namespace kavro::edoc
