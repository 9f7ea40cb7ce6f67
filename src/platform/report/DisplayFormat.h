#pragma once
// Report values as text, in the display formats of platform/format/DisplayFormat.h.
#include "platform/format/DisplayFormat.h"
#include "platform/report/DataSource.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace kavro::report {

// A value as a report prints it: with `mask` when one is given and fits the value's kind,
// otherwise in the default form (dates "dd/mm/yyyy", date-times "dd/mm/yyyy hh:nn:ss" unless at
// midnight, numbers in up to 15 significant digits with a decimal comma). Null prints as "".
// `type` helps with sources that deliver dates or numbers as text.
QString formatValue(const QVariant& value, FieldType type = FieldType::Unknown, const QString& mask = {});

} // namespace kavro::report
