/*
 * Checks the display text formatValue() makes from the kind of value, the field type and an
 * optional mask. Masks take a comma for thousands and a point for decimals, while the output swaps
 * them: 1234.5 with #,##0.00 gives 1.234,50. Dates come out day first.
 */
#include "platform/report/DisplayFormat.h"

#include <gtest/gtest.h>

namespace kavro::report {
namespace {
namespace reportdisplayformat {

TEST(ReportValueFormat, ByValueKindAndFieldType)
{
    EXPECT_EQ(formatValue(QDate(2024, 3, 5)), "05/03/2024");
    // A time of exactly midnight is left out, so a date held in a QDateTime reads like a plain
    // date.
    EXPECT_EQ(formatValue(QDateTime(QDate(2024, 3, 5), QTime(0, 0))), "05/03/2024");
    EXPECT_EQ(formatValue(QDateTime(QDate(2024, 3, 5), QTime(8, 30))), "05/03/2024 08:30:00");
    EXPECT_EQ(formatValue(QDate(2024, 3, 5), FieldType::Date, "mm/yyyy"), "03/2024");
    EXPECT_EQ(formatValue(1234.5), "1234,5");
    EXPECT_EQ(formatValue(1234.5, FieldType::Float, "#,##0.00"), "1.234,50");
    EXPECT_EQ(formatValue(1234), "1234");
    EXPECT_EQ(formatValue(qlonglong(1234), FieldType::Integer, "#,##0"), "1.234");
    EXPECT_EQ(formatValue(QVariant()), "");
    // A null that still carries a type prints as empty text, not as zero.
    EXPECT_EQ(formatValue(QVariant(QMetaType(QMetaType::Double))), "");
    EXPECT_EQ(formatValue(true, FieldType::Boolean, QString::fromUtf8("Sim;Não")), "Sim");
    // Sources that deliver dates and numbers as text (SQLite).
    EXPECT_EQ(formatValue(QStringLiteral("2024-03-05"), FieldType::Date), "05/03/2024");
    EXPECT_EQ(formatValue(QStringLiteral("2024-03-05T10:11:12"), FieldType::DateTime), "05/03/2024 10:11:12");
    EXPECT_EQ(formatValue(QStringLiteral("1234.5"), FieldType::Float, "#,##0.00"), "1.234,50");
    // Text in a String field ignores the number mask, which keeps leading zeros in codes.
    EXPECT_EQ(formatValue(QStringLiteral("00123"), FieldType::String, "#,##0.00"), "00123");
}

} // namespace reportdisplayformat
} // namespace
} // namespace kavro::report
