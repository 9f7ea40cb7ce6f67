/*
 * Checks number and date formatting against the exact Brazilian text expected for each mask. The
 * number rows run one by one through formatFloat in a parameterized test, while the date masks are
 * looped over in a single test with one fixed moment. No row depends on another, so a case can be
 * added or removed alone. Masks and expected texts are UTF-8 literals converted on both sides,
 * which keeps accents such as the one in "terça" comparable.
 */
#include "platform/format/DisplayFormat.h"

#include <gtest/gtest.h>

using namespace kavro::format;

namespace {

// In a mask the comma asks for grouping and the point marks the decimals; expected holds the
// swapped signs of the output, so "#,##0.00" stands beside "1.234.567,89".
struct NumberCase {
    const char* mask;
    double value;
    const char* expected;
};

// The case in GoogleTest's messages: mask and value.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << '"' << c.mask << "\" " << c.value; }

class NumberFormat : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberFormat, FormatsInBrazilianSeparators)
{
    const NumberCase& c = GetParam();
    EXPECT_EQ(formatFloat(QString::fromUtf8(c.mask), c.value), QString::fromUtf8(c.expected))
        << c.mask << " " << c.value;
}

// Semicolons part the sections for positive, negative and zero. A negative section supplies its
// own sign, so -5 gives "(5,00)", while a lone section gets the minus in front of everything, as
// in "-R$ 10,00". The section for zero is picked after rounding: 0.001 is 0.00 at two decimals and
// prints "zero".
INSTANTIATE_TEST_SUITE_P(Masks, NumberFormat, ::testing::Values(
    NumberCase{"#,##0.00", 1234567.891, "1.234.567,89"},
    NumberCase{"#,##0.00", 0, "0,00"},
    NumberCase{"#,##0.00", -1234.5, "-1.234,50"},
    NumberCase{"#,##0.00", 2.675, "2,68"},                  // decimal rounding, not binary
    NumberCase{"#,##0.00", 1.005, "1,01"},
    NumberCase{"0.00", 0.125, "0,13"},
    NumberCase{"0", -0.5, "-1"},                            // halves away from zero
    NumberCase{"#,##0.00", -0.004, "0,00"},                 // no negative zero
    NumberCase{"#,##0.00", 999.999, "1.000,00"},            // carry into a new group
    NumberCase{"#,##0.00", 1e15, "1.000.000.000.000.000,00"},
    NumberCase{"#,##0.00", 123, "123,00"},
    NumberCase{"#,##0", 1234.5, "1.235"},
    NumberCase{",0.00;-,0.00", -1234.5, "-1.234,50"},
    NumberCase{",0.0000;-0.0000", -1234.5, "-1234,5000"},   // the negative section has no grouping
    NumberCase{"#,0.00;-#,0.00", 0.5, "0,50"},
    NumberCase{"0.##", 2.5, "2,5"},
    NumberCase{"0.##", 2, "2"},
    NumberCase{"0.##", 1353, "1353"},
    NumberCase{"0.##", 0.01, "0,01"},
    NumberCase{"0.##", 37.7, "37,7"},
    NumberCase{"0.##", 999999999999999, "999999999999999"},   // the largest whole number of 15 digits
    NumberCase{"0.##", 1e15 + 2, "1000000000000000"},         // 15 significant digits
    NumberCase{"0.##", 123456789.125, "123456789,13"},
    NumberCase{"#.##", 0.5, ",5"},
    NumberCase{"000000", 42, "000042"},
    NumberCase{"R$ #,##0.00", 10, "R$ 10,00"},
    NumberCase{"R$ #,##0.00", -10, "-R$ 10,00"},
    NumberCase{"0.00 %", 12.345, "12,35 %"},
    NumberCase{"#,##0.00;(#,##0.00);'zero'", -5, "(5,00)"},
    NumberCase{"#,##0.00;(#,##0.00);'zero'", 0.001, "zero"},
    NumberCase{",00.00", 5, "05,00"},                       // the import grid's rates: two integer digits at least
    NumberCase{",00.00", 0, "00,00"},
    NumberCase{",00.00", 1234.5, "1.234,50"},
    NumberCase{",00.0000", 1.65, "01,6500"},
    NumberCase{",00.0000", 7.6, "07,6000"},
    NumberCase{"", 1234.5, "1234,5"}));

TEST(DateFormat, DelphiStyleMasks)
{
    // Day and month have one digit, so "d" and "dd" give different texts, and month 3 differs from
    // minute 7, so a misread "mm" shows.
    const QDateTime t(QDate(2024, 3, 5), QTime(14, 7, 9));
    const struct {
        const char* mask;
        const char* expected;
    } cases[] = {
        {"dd/mm/yyyy", "05/03/2024"},
        {"dd/mm/yyyy hh:nn:ss", "05/03/2024 14:07:09"},
        {"hh:mm", "14:07"},                 // "mm" after an hour is minutes
        {"d/m/yy", "5/3/24"},
        {"mmm/yyyy", "mar/2024"},
        {"dddd, d 'de' mmmm 'de' yyyy", "terça-feira, 5 de março de 2024"},
        {"yyyymmdd", "20240305"},
    };
    // The quotes in 'de' keep its d from being read as the day.
    for (const auto& c : cases)
        EXPECT_EQ(formatDateTime(QString::fromUtf8(c.mask), t), QString::fromUtf8(c.expected)) << c.mask;
}

} // namespace
