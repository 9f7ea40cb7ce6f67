// KAVRO_PDV.FORMAT_VALOR_NFCE: a coupon's value with "." and the decimals asked, rounded decimally.
#include "dbpackages/FORMAT_VALOR_NFCE.h"

#include <gtest/gtest.h>

using namespace kavro;

namespace {

// Compares formatted coupon values with literal text, then passes variants through the second
// entry point, where null stays null and numeric text is accepted.
TEST(FormatValorNfce, RoundsHalvesAwayFromZeroWithAPointAndNoGrouping)
{
    // As a double 2.675 lies just below its decimal form, so plain binary rounding would give
    // 2.67. A value rounded to zero loses its sign, and -1 decimals count as 0.
    const struct {
        double valor;
        int casas;
        const char* texto;
    } casos[] = {
        {1234.5, 2, "1234.50"}, {2.675, 2, "2.68"}, {-2.675, 2, "-2.68"}, {1.23456, 4, "1.2346"}, {0.0165, 4, "0.0165"},
        {3, 0, "3"},            {2.5, 0, "3"},      {-0.001, 2, "0.00"},   {1234567.891, 2, "1234567.89"}, {7, -1, "7"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(dbpackages::formatValorNfce(c.valor, c.casas), QString::fromLatin1(c.texto)) << c.valor << " " << c.casas;
    EXPECT_TRUE(dbpackages::FORMAT_VALOR_NFCE(QVariant(), 2).isNull());
    EXPECT_EQ(dbpackages::FORMAT_VALOR_NFCE(QVariant(QStringLiteral("12.5")), 2).toString(), QStringLiteral("12.50"));
}

} // namespace
