// The amount in words: currency words, the joining of hundreds and groups, rounding and limits.
#include "core/TExtenso.h"
#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

using namespace kavro::core;

namespace {

// The last group is joined with "e" when it is below 100 or a round hundred: 1100 gives "mil e
// cem", 1234 gives "mil duzentos e trinta e quatro". "De" comes before "reais" when nothing
// follows the millions or billions, so 1000000 has it and 1000001 and 1200000 do not. The double
// nearest to 2.675 lies slightly below it, so rounding its exact value would give 67 cents; 68 are
// expected.
TEST(Extenso, WritesTheAmountInPortugueseWords)
{
    const struct {
        double valor;
        const char* texto;
    } casos[] = {
        {0.01, "um centavo"},
        {0.5, "cinquenta centavos"},
        {1, "um real"},
        {1.5, "um real e cinquenta centavos"},
        {2, "dois reais"},
        {0, "zero reais"},
        {14, "quatorze reais"},
        {100, "cem reais"},
        {101, "cento e um reais"},
        {345, "trezentos e quarenta e cinco reais"},
        {1000, "mil reais"},
        {1001, "mil e um reais"},
        {1100, "mil e cem reais"},
        {1234.56, "mil duzentos e trinta e quatro reais e cinquenta e seis centavos"},
        {2020, "dois mil e vinte reais"},
        {21000, "vinte e um mil reais"},
        {1000000, "um milhão de reais"},
        {2000000.05, "dois milhões de reais e cinco centavos"},
        {1000001, "um milhão e um reais"},
        {1001000, "um milhão e mil reais"},
        {1200000, "um milhão e duzentos mil reais"},
        {3000000000.0, "três bilhões de reais"},
        {2.675, "dois reais e sessenta e oito centavos"},   // halves away from zero
        {-5, "cinco reais"},                              // the sign is not written
    };
    for (const auto& c : casos) {
        TExtenso extenso;
        extenso.Value = c.valor;
        EXPECT_EQ(extenso.Text(), QString::fromUtf8(c.texto)) << c.valor;
    }
}

// Groups of 654 and 321 are neither below 100 nor round hundreds, so no "e" stands between the
// groups, only inside them.
TEST(Extenso, ALongAmountPassesEightyCharacters)
{
    const QString texto = valorPorExtenso(987654321.99);
    EXPECT_EQ(texto, QString::fromUtf8("novecentos e oitenta e sete milhões seiscentos e cinquenta e quatro mil trezentos e "
                                       "vinte e um reais e noventa e nove centavos"));
    EXPECT_GT(texto.size(), 80);
}

TEST(Extenso, RefusesAmountsFromOneQuadrillionUp)
{
    // Fifteen nines are below 2 to the 53rd, so the double holds this largest accepted amount
    // exactly and the limit is tested at its edge.
    EXPECT_NO_THROW(valorPorExtenso(999999999999999.0));
    EXPECT_THROW(valorPorExtenso(1e15), kavro::Error);
}

} // namespace
