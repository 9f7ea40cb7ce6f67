#pragma once
// How a value the user types is compared with a column of a list, shared by the search and filter
// dialogs: comparisons bind the value typed by the column (numbers with the decimal comma, dates
// "dd/mm/yyyy"); LIKE compares texts, and over a number or date column it compares the text the
// user reads in the grid ("31/12/2026", "12,5").
#include "platform/db/Backend.h"

#include <QString>
#include <QVariant>

namespace kavro::framework {

// Texts (and columns whose type is not known) compare as texts.
bool isTextType(db::FieldType type);

// The column's value as the user reads it, for LIKE: the column itself for a text column; for a
// date "dd/mm/yyyy" (the day of a date and time); for a number the digits with the decimal comma,
// without decimals when it is whole.
QString textExpression(const QString& quotedColumn, db::FieldType type);

// The type a value compared with a column of `type` is bound with.
db::FieldType comparisonType(db::FieldType type);

// The typed text read as a value compared with a column of `type` (empty text: Null). Throws
// kavro::Error when it does not convert.
QVariant comparisonValue(const QString& text, db::FieldType type);

} // namespace kavro::framework
