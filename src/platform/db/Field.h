#pragma once
#include "platform/db/Backend.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <vector>

namespace kavro::db {

class Query;

// Conversions shared by fields and parameters.
namespace convert {
QString toString(const QVariant& v);
double toFloat(const QVariant& v);
qlonglong toLargeInt(const QVariant& v);
QDate toDate(const QVariant& v);
QDateTime toDateTime(const QVariant& v);
FieldType typeOfValue(const QVariant& v);
} // namespace convert

// A column of a dataset; its value is that of the dataset's current row.
class Field {
public:
    Field(Query* owner, int index, QString name, FieldType type);

    const QString& fieldName() const { return name_; }
    FieldType dataType() const { return type_; }
    int index() const { return index_; }

    QVariant value() const;
    bool isNull() const;
    QString asString() const { return convert::toString(value()); }
    double asFloat() const { return convert::toFloat(value()); }
    int asInteger() const { return int(convert::toLargeInt(value())); }
    qlonglong asLargeInt() const { return convert::toLargeInt(value()); }
    QDate asDate() const { return convert::toDate(value()); }
    QDateTime asDateTime() const { return convert::toDateTime(value()); }
    QByteArray asBytes() const { return value().toByteArray(); }
    bool asBoolean() const { return convert::toLargeInt(value()) != 0; }

    // Presentation, used by grids and listings.
    QString displayLabel;
    QString displayFormat;
    int displayWidth = 0;
    bool visible = true;

private:
    Query* owner_;
    int index_;
    QString name_;
    FieldType type_;
};

// A named parameter of a statement.
class Param {
public:
    explicit Param(QString name) : name_(std::move(name)) {}

    const QString& name() const { return name_; }
    FieldType dataType() const { return type_; }
    void setDataType(FieldType t) { type_ = t; declared_ = t != FieldType::Unknown; implicit_ = false; }
    const QVariant& value() const { return value_; }
    bool isNull() const { return value_.isNull(); }

    // Sets the value; the type follows the value unless one was declared (setDataType, setAs...).
    void setValue(const QVariant& v);
    void setAsString(const QString& v) { setDataType(FieldType::String); value_ = v; }
    void setAsFloat(double v) { setDataType(FieldType::Float); value_ = v; }
    void setAsInteger(qlonglong v) { setDataType(FieldType::Integer); value_ = v; }
    void setAsDate(const QDate& v) { setDataType(FieldType::Date); value_ = v; }
    void setAsDateTime(const QDateTime& v) { setDataType(FieldType::DateTime); value_ = v; }
    void setAsBlob(const QByteArray& v) { setDataType(FieldType::Blob); value_ = v; }
    // Bound as text that the server converts to the type of what it is compared with, as Oracle
    // does with a text compared to a number column.
    void setAsImplicitString(const QString& v) { setDataType(FieldType::String); implicit_ = true; value_ = v; }
    bool serverConverts() const { return implicit_; }
    void clear() { value_ = QVariant(); }

    // The type the value is bound with.
    FieldType effectiveType() const;

private:
    QString name_;
    FieldType type_ = FieldType::Unknown;
    bool declared_ = false;
    bool implicit_ = false;
    QVariant value_;
};

// A free-standing list of parameters (a routine's result of several named values).
class Params {
public:
    Param& add(const QString& name) { items_.emplace_back(name); return items_.back(); }
    Param* findParam(const QString& name);
    Param& paramByName(const QString& name);
    int count() const { return int(items_.size()); }
    Param& operator[](int i) { return items_.at(size_t(i)); }

private:
    std::vector<Param> items_;
};

} // namespace kavro::db
