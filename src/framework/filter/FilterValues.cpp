/*
 * Prepares the two sides of a comparison with a list column. For LIKE, textExpression wraps the
 * column in SQL that yields the displayed text; for the other operators, comparisonValue converts
 * the typed text to the type chosen by comparisonType.
 */
#include "framework/filter/FilterValues.h"

#include "platform/db/Field.h"

namespace kavro::framework {

using db::FieldType;

bool isTextType(FieldType type)
{
    return type == FieldType::String || type == FieldType::Unknown || type == FieldType::Blob;
}

QString textExpression(const QString& q, FieldType type)
{
    switch (type) {
    case FieldType::Date:
    case FieldType::DateTime: {
        // both backends give the ISO text of a date: yyyy-mm-dd[ hh:mm:ss]
        const QString iso = QStringLiteral("CAST(%1 AS VARCHAR(30))").arg(q);
        // SUBSTR counts from 1: in "2026-12-31 08:30:00" it takes "31", "12" and "2026", giving
        // "31/12/2026" and dropping the time.
        return QStringLiteral("SUBSTR(%1, 9, 2) || '/' || SUBSTR(%1, 6, 2) || '/' || SUBSTR(%1, 1, 4)").arg(iso);
    }
    case FieldType::Float:
    case FieldType::Integer:
        // read as a double, so that both backends write the shortest digits ("10,5", not "10,50")
        return QStringLiteral("CASE WHEN %1 = CAST(%1 AS BIGINT) THEN CAST(CAST(%1 AS BIGINT) AS VARCHAR(40)) "
                              "ELSE REPLACE(CAST(CAST(%1 AS DOUBLE PRECISION) AS VARCHAR(40)), '.', ',') END")
            .arg(q);
    default:
        return q;
    }
}

FieldType comparisonType(FieldType type)
{
    switch (type) {
    // Integer columns compare as Float too, so a typed "10,5" keeps its decimals.
    case FieldType::Integer:
    case FieldType::Float: return FieldType::Float;
    case FieldType::Date: return FieldType::Date;
    case FieldType::DateTime: return FieldType::DateTime;
    case FieldType::Boolean: return FieldType::Boolean;
    default: return FieldType::String;
    }
}

QVariant comparisonValue(const QString& text, FieldType type)
{
    const FieldType t = comparisonType(type);
    if (t == FieldType::String)
        return text.isEmpty() ? QVariant() : QVariant(text);
    return db::convert::fromUserText(text, t);
}

} // namespace kavro::framework
