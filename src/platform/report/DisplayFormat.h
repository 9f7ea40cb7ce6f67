#pragma once
// Display formats of report values, in the masks the screens and reports use
// ("#,##0.00", ",0.00;-,0.00", "dd/mm/yyyy", "hh:nn"), always with the Brazilian separators:
// decimal comma, thousands dot, date separator "/".
#include "platform/report/DataSource.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace kavro::report {

// Number mask: up to three sections "positive;negative;zero". In a section "0" is a digit that
// always prints, "#" a digit that prints when significant, the first "." the decimal point and a
// "," among the integer digits turns on thousands grouping; text in quotes and any other character
// print as they stand before or after the digits. A negative value printed with the first section
// gets a leading "-"; a negative section prints the absolute value with its own signs.
// Rounding is decimal, halves away from zero (2,675 -> "2,68" with two decimals).
QString formatFloat(const QString& mask, double value);

// Date mask: d dd ddd dddd (day, Portuguese day names), m mm mmm mmmm (month; minutes right after
// an hour), yy yyyy, h hh, n nn, s ss, z zzz, ampm, "/" and ":"; quoted text as it stands.
QString formatDateTime(const QString& mask, const QDateTime& value);

// A value as a report prints it: with `mask` when one is given and fits the value's kind,
// otherwise in the default form (dates "dd/mm/yyyy", date-times "dd/mm/yyyy hh:nn:ss" unless at
// midnight, numbers in up to 15 significant digits with a decimal comma). Null prints as "".
// `type` helps with sources that deliver dates or numbers as text.
QString formatValue(const QVariant& value, FieldType type = FieldType::Unknown, const QString& mask = {});

} // namespace kavro::report
