#pragma once
// Fields and parameters of a dataset.
//
// A Field is a column of a Query; its value is that of the dataset's current record (the record
// being edited while the dataset is in edit or insert state). Fields are written only in edit or
// insert state (calculated fields also while the dataset calculates them).
#include "platform/db/Backend.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace kavro::db {

class Query;

// Conversions shared by fields and parameters.
namespace convert {
QString toString(const QVariant& v);
double toFloat(const QVariant& v);
qlonglong toLargeInt(const QVariant& v);   // a number to the nearest integer, halves away from zero
QDate toDate(const QVariant& v);
QDateTime toDateTime(const QVariant& v);
FieldType typeOfValue(const QVariant& v);
// The value held by a field of type `t` (numbers as double or qlonglong, dates as QDate/QDateTime,
// texts as QString, empty text as Null). Unknown keeps the value as it is.
QVariant toFieldValue(const QVariant& v, FieldType t);
// Text of the program (settings, files, XML) read as a value of the type: numbers with the decimal
// comma ("1.234,56") or, without a comma, with a decimal point ("1.5", as XML writes them); dates
// "31/12/2026", "31/12/2026 08:30". An empty text is Null. Throws kavro::Error on a text that is
// not of the type.
QVariant fromText(const QString& text, FieldType t);
// Text a user typed (an editor, a grid cell, a value asked by a filter): as fromText, except that
// numbers are read the Brazilian way only: dots group thousands ("1.500" is 1500, "1.5" no number),
// the comma separates the decimals.
QVariant fromUserText(const QString& text, FieldType t);
} // namespace convert

enum class FieldKind { Data, Calculated };

class Field {
public:
    Field(Query* owner, int index, QString name, FieldType type, FieldKind kind = FieldKind::Data, int size = 0);

    const QString& fieldName() const { return name_; }
    FieldType dataType() const { return type_; }
    FieldKind fieldKind() const { return kind_; }
    bool isCalculated() const { return kind_ == FieldKind::Calculated; }
    bool isBlob() const { return type_ == FieldType::Blob; }
    int index() const { return index_; }
    int size() const { return size_; }          // texts: the most characters kept; 0 = no limit
    Query& dataSet() const { return *owner_; }

    // Reading
    QVariant value() const;
    bool isNull() const;
    QString asString() const { return convert::toString(value()); }
    double asFloat() const { return convert::toFloat(value()); }
    int asInteger() const { return int(convert::toLargeInt(value())); }   // to the nearest
    qlonglong asLargeInt() const { return convert::toLargeInt(value()); }
    QDate asDate() const { return convert::toDate(value()); }
    QDateTime asDateTime() const { return convert::toDateTime(value()); }
    QByteArray asBytes() const { return value().toByteArray(); }
    bool asBoolean() const;
    // The value the record had in the database: before the cached changes of the record (Null for a
    // record inserted and not yet applied), the value being replaced while editing.
    QVariant oldValue() const;

    // Writing: edit or insert state only. The value is converted to the field's type.
    void setValue(const QVariant& v);
    void setAsString(const QString& v) { setValue(v); }
    void setAsFloat(double v) { setValue(v); }
    void setAsInteger(qlonglong v) { setValue(v); }
    void setAsLargeInt(qlonglong v) { setValue(v); }
    void setAsDate(const QDate& v) { setValue(v); }
    void setAsDateTime(const QDateTime& v) { setValue(v); }
    void setAsBoolean(bool v) { setValue(v); }
    void setAsBytes(const QByteArray& v) { setValue(v); }
    void clear() { setValue(QVariant()); }

    // The text an editor shows and reads: numbers with the decimal comma (editFormat when given),
    // dates "dd/mm/yyyy". setText reads the typed text as convert::fromUserText does (onSetText
    // replaces the reading).
    QString text() const;
    void setText(const QString& text);
    // The text a grid shows: displayFormat ("#,##0.00", "dd/mm/yyyy") when given, onGetText when set.
    QString displayText() const;
    // The caption of the field: its display label, else its name.
    QString caption() const { return displayLabel.isEmpty() ? name_ : displayLabel; }

    // Set when the field was written since the record was read (the Modified flag of a blob field);
    // cleared when the record is posted, cancelled or left.
    bool modified() const;
    void setModified(bool on);

    // Presentation, used by grids, editors and listings.
    QString displayLabel;
    QString displayFormat;
    QString editFormat;
    int displayWidth = 0;                 // characters; 0 = the grid's default
    bool visible = true;
    bool readOnly = false;
    bool required = false;                // post refuses a Null value
    Qt::Alignment alignment = {};         // none: numbers to the right, others to the left

    // Events
    std::function<void(Field& sender, const QVariant& newValue)> onValidate;   // before the value is stored; may throw
    std::function<void(Field& sender)> onChange;                               // after the value is stored
    std::function<QString(const Field& sender, bool displayText)> onGetText;
    std::function<void(Field& sender, const QString& text)> onSetText;

    Qt::Alignment effectiveAlignment() const;
    // The text of a value of this field as displayText / text would give it (without onGetText).
    QString formatValue(const QVariant& v, bool forDisplay) const;

private:
    friend class Query;
    Query* owner_;
    int index_;
    QString name_;
    FieldType type_;
    FieldKind kind_;
    int size_;
    bool persistent_ = false;             // declared in code: survives re-opening, must be in the result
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
    // Takes the type and value of a field (the current record's, or its old value).
    void assignField(const Field& f, bool oldValue = false);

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
