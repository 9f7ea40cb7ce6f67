/*
 * Chooses a format in two stages: the kind of value the variant holds decides first, and the
 * declared field type counts only for kinds not listed there, mainly text. Text that parses as a
 * date goes back through the same function as a real date, so both take one path. Text that does
 * not parse is returned unchanged.
 */
#include "platform/report/DisplayFormat.h"

#include <QLocale>
#include <QTime>

namespace kavro::report {

QString formatValue(const QVariant& value, FieldType type, const QString& mask)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return format::formatFloat(mask, value.toDouble());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return mask.isEmpty() ? value.toString() : format::formatFloat(mask, value.toDouble());
    case QMetaType::QDate:
        return format::formatDateTime(mask.isEmpty() ? QStringLiteral("dd/mm/yyyy") : mask, QDateTime(value.toDate(), QTime(0, 0)));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (!mask.isEmpty())
            return format::formatDateTime(mask, dt);
        return format::formatDateTime(dt.time() == QTime(0, 0) ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("dd/mm/yyyy hh:nn:ss"), dt);
    }
    case QMetaType::QTime:
        return format::formatDateTime(mask.isEmpty() ? QStringLiteral("hh:nn:ss") : mask, QDateTime(QDate(1899, 12, 30), value.toTime()));
    case QMetaType::Bool: {
        // "Yes;No" prints Yes for true and No for false. An empty mask splits into one part, so it
        // gets True or False.
        const QStringList names = mask.split(u';');
        if (names.size() == 2)
            return value.toBool() ? names.at(0) : names.at(1);
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    }
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        break;
    }
    const QString text = value.toString();
    switch (type) {
    case FieldType::Date:
    case FieldType::DateTime: {
        QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
        // Retries with the date part alone: "2024-03-05 n/a" becomes midnight of 5 March 2024.
        if (!dt.isValid())
            dt = QDateTime(QDate::fromString(text.left(10), Qt::ISODate), QTime(0, 0));
        if (dt.isValid())
            return formatValue(type == FieldType::Date ? QVariant(dt.date()) : QVariant(dt), FieldType::Unknown, mask);
        break;
    }
    case FieldType::Float:
    case FieldType::Integer: {
        bool ok = false;
        // The C locale reads "12.5" the same way whatever the workstation's settings.
        const double v = QLocale::c().toDouble(text.trimmed(), &ok);
        // Without a mask an Integer loses its fraction, so "12.9" prints 12; with a mask the
        // fraction reaches the formatter.
        if (ok)
            return type == FieldType::Integer && mask.isEmpty() ? QString::number(qlonglong(v)) : format::formatFloat(mask, v);
        break;
    }
    default:
        break;
    }
    return text;
}

} // namespace kavro::report
