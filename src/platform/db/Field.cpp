#include "platform/db/Field.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"

namespace kavro::db {

namespace convert {

QString toString(const QVariant& v)
{
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double: {
        const double d = v.toDouble();
        return QString::number(d, 'g', 15);
    }
    case QMetaType::QDate: return v.toDate().toString("dd/MM/yyyy");
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.toString("dd/MM/yyyy") : dt.toString("dd/MM/yyyy HH:mm:ss");
    }
    default: return v.toString();
    }
}

double toFloat(const QVariant& v)
{
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QString) {
        QString s = v.toString().trimmed();
        bool ok = false;
        double d = s.toDouble(&ok);
        if (!ok)
            d = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(s, &ok);
        return ok ? d : 0;
    }
    return v.toDouble();
}

qlonglong toLargeInt(const QVariant& v)
{
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::Double)
        return qlonglong(v.toDouble());
    if (v.typeId() == QMetaType::QString)
        return qlonglong(toFloat(v));
    return v.toLongLong();
}

QDate toDate(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QString s = v.toString();
    QDate d = QDate::fromString(s.left(10), Qt::ISODate);
    if (!d.isValid())
        d = QDate::fromString(s.left(10), "dd/MM/yyyy");
    return d;
}

QDateTime toDateTime(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    QString s = v.toString().trimmed();
    if (s.size() == 10) {
        const QDate d = toDate(s);
        return d.isValid() ? d.startOfDay() : QDateTime();
    }
    s.replace(' ', 'T');
    QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
    if (!dt.isValid())
        dt = QDateTime::fromString(v.toString(), "dd/MM/yyyy HH:mm:ss");
    return dt;
}

FieldType typeOfValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::QChar: return FieldType::String;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return FieldType::Integer;
    case QMetaType::Double:
    case QMetaType::Float: return FieldType::Float;
    case QMetaType::QDate: return FieldType::Date;
    case QMetaType::QDateTime: return FieldType::DateTime;
    case QMetaType::Bool: return FieldType::Boolean;
    case QMetaType::QByteArray: return FieldType::Blob;
    default: return FieldType::Unknown;
    }
}

} // namespace convert

Field::Field(Query* owner, int index, QString name, FieldType type)
    : owner_(owner), index_(index), name_(std::move(name)), type_(type) {}

QVariant Field::value() const { return owner_->currentValue(index_); }

bool Field::isNull() const { return value().isNull(); }

void Param::setValue(const QVariant& v)
{
    value_ = v;
    if (!declared_)
        type_ = convert::typeOfValue(v);
}

FieldType Param::effectiveType() const
{
    if (type_ != FieldType::Unknown)
        return type_;
    return convert::typeOfValue(value_);
}

Param* Params::findParam(const QString& name)
{
    for (Param& p : items_)
        if (p.name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

Param& Params::paramByName(const QString& name)
{
    if (Param* p = findParam(name))
        return *p;
    throw Error(QStringLiteral("Parâmetro '%1' não encontrado").arg(name));
}

} // namespace kavro::db
