#include "platform/report/DisplayFormat.h"

#include <gtest/gtest.h>

using namespace kavro::report;

namespace {

struct NumberCase {
    const char* mask;
    double value;
    const char* expected;
};

class ReportNumberFormat : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ReportNumberFormat, FormatsInBrazilianSeparators)
{
    const NumberCase& c = GetParam();
    EXPECT_EQ(formatFloat(QString::fromUtf8(c.mask), c.value), QString::fromUtf8(c.expected))
        << c.mask << " " << c.value;
}

INSTANTIATE_TEST_SUITE_P(ReportMasks, ReportNumberFormat, ::testing::Values(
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
    NumberCase{"#.##", 0.5, ",5"},
    NumberCase{"000000", 42, "000042"},
    NumberCase{"R$ #,##0.00", 10, "R$ 10,00"},
    NumberCase{"R$ #,##0.00", -10, "-R$ 10,00"},
    NumberCase{"0.00 %", 12.345, "12,35 %"},
    NumberCase{"#,##0.00;(#,##0.00);'zero'", -5, "(5,00)"},
    NumberCase{"#,##0.00;(#,##0.00);'zero'", 0.001, "zero"},
    NumberCase{"", 1234.5, "1234,5"}));

TEST(ReportDateFormat, DelphiStyleMasks)
{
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
    for (const auto& c : cases)
        EXPECT_EQ(formatDateTime(QString::fromUtf8(c.mask), t), QString::fromUtf8(c.expected)) << c.mask;
}

TEST(ReportValueFormat, ByValueKindAndFieldType)
{
    EXPECT_EQ(formatValue(QDate(2024, 3, 5)), "05/03/2024");
    EXPECT_EQ(formatValue(QDateTime(QDate(2024, 3, 5), QTime(0, 0))), "05/03/2024");
    EXPECT_EQ(formatValue(QDateTime(QDate(2024, 3, 5), QTime(8, 30))), "05/03/2024 08:30:00");
    EXPECT_EQ(formatValue(QDate(2024, 3, 5), FieldType::Date, "mm/yyyy"), "03/2024");
    EXPECT_EQ(formatValue(1234.5), "1234,5");
    EXPECT_EQ(formatValue(1234.5, FieldType::Float, "#,##0.00"), "1.234,50");
    EXPECT_EQ(formatValue(1234), "1234");
    EXPECT_EQ(formatValue(qlonglong(1234), FieldType::Integer, "#,##0"), "1.234");
    EXPECT_EQ(formatValue(QVariant()), "");
    EXPECT_EQ(formatValue(QVariant(QMetaType(QMetaType::Double))), "");
    EXPECT_EQ(formatValue(true, FieldType::Boolean, QString::fromUtf8("Sim;Não")), "Sim");
    // Sources that deliver dates and numbers as text (SQLite).
    EXPECT_EQ(formatValue(QStringLiteral("2024-03-05"), FieldType::Date), "05/03/2024");
    EXPECT_EQ(formatValue(QStringLiteral("2024-03-05T10:11:12"), FieldType::DateTime), "05/03/2024 10:11:12");
    EXPECT_EQ(formatValue(QStringLiteral("1234.5"), FieldType::Float, "#,##0.00"), "1.234,50");
    EXPECT_EQ(formatValue(QStringLiteral("00123"), FieldType::String, "#,##0.00"), "00123");
}

} // namespace
