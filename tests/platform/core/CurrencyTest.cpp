// The fixed-point amount: text read with either separator, the cents, the plain text.
#include "platform/core/CheckDigits.h"
#include "platform/core/Currency.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace kavro {
namespace {

TEST(Currency, ParsesRoundsAndFormats)
{
    // One unit is a ten-thousandth and a half rounds up at both steps: "0.00005" becomes 1 unit,
    // and "150,005" is 1500050 units or 15000.5 cents, hence 15001.
    const struct {
        const char* texto;
        std::int64_t unidades;
        std::int64_t centavos;
    } casos[] = {
        {"150", 1500000, 15000},       {"150.00", 1500000, 15000},  {"150,005", 1500050, 15001},
        {"150.0049", 1500049, 15000},  {"-0,5", -5000, -50},        {"0.00005", 1, 0},
        {"0.00004", 0, 0},             {"99999999.99", 999999999900, 9999999999},
    };
    for (const auto& c : casos) {
        const Currency v = Currency::parse(QString::fromLatin1(c.texto));
        EXPECT_EQ(v.units(), c.unidades) << c.texto;
        EXPECT_EQ(v.roundedCents(), c.centavos) << c.texto;
    }
    // The double nearest to 2.675 lies slightly below it, so cutting instead of rounding would
    // give 26749.
    EXPECT_EQ(Currency::fromDouble(2.675).units(), 26750);
    EXPECT_EQ(Currency::fromCents(-1234).toString(), QStringLiteral("-12.3400"));
    // Either separator may mark the decimals, but a text holding both is refused, not guessed at.
    EXPECT_THROW(Currency::parse(QStringLiteral("1.234,56")), ErroConversao);
    EXPECT_THROW(Currency::parse(QStringLiteral("")), ErroConversao);
    EXPECT_THROW(Currency::parse(QStringLiteral("12a")), ErroConversao);
}

} // namespace
} // namespace kavro
