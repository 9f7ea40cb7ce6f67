#pragma once
// Display formats of numbers and dates, in the masks the screens and reports use
// ("#,##0.00", ",0.00;-,0.00", "dd/mm/yyyy", "hh:nn"), always with the Brazilian separators:
// decimal comma, thousands dot, date separator "/". The dataset's fields and the report layer
// both format through here.
#include <QDateTime>
#include <QString>

namespace kavro::format {

// Number mask: up to three sections "positive;negative;zero". In a section "0" is a digit that
// always prints, "#" a digit that prints when significant, the first "." the decimal point and a
// "," among the integer digits turns on thousands grouping; text in quotes and any other character
// print as they stand before or after the digits. A negative value printed with the first section
// gets a leading "-"; a negative section prints the absolute value with its own signs.
// Rounding is decimal, halves away from zero (2,675 -> "2,68" with two decimals).
// An empty mask prints up to 15 significant digits with a decimal comma.
QString formatFloat(const QString& mask, double value);

// Date mask: d dd ddd dddd (day, Portuguese day names), m mm mmm mmmm (month; minutes right after
// an hour), yy yyyy, h hh, n nn, s ss, z zzz, ampm, "/" and ":"; quoted text as it stands.
QString formatDateTime(const QString& mask, const QDateTime& value);

} // namespace kavro::format
