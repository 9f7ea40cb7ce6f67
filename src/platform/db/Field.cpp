/*
 * Converts values between the forms the database delivers, the types fields hold and the text
 * users type, and builds Field and Param on those conversions. A Field keeps no value of its own:
 * it reads and writes through its Query by index. Typed text runs from setText through
 * fromUserText to setValue; shown text runs from value through formatValue, unless onSetText or
 * onGetText takes over. Conversions of stored values are lenient and yield null, zero or an
 * invalid date for what they cannot read, while fromText and fromUserText throw an Error with a
 * message for the user.
 */
#include "platform/db/Field.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/format/DisplayFormat.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace kavro::db {

namespace convert {

QString toString(const QVariant& v)
{
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double: {
        const double d = v.toDouble();
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as 0.3.
        return QString::number(d, 'g', 15);
    }
    case QMetaType::QDate: return v.toDate().toString("dd/MM/yyyy");
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // Midnight counts as "no time given", so only the day is shown.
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
        // The dot is tried as decimal separator first, then the Brazilian form: "1.5" and "1,5"
        // both give 1.5, but "1.234" is 1.234 and not a thousand. Unreadable text gives 0.
        QString s = v.toString().trimmed();
        bool ok = false;
        double d = s.toDouble(&ok);
        if (!ok)
            d = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(s, &ok);
        return ok ? d : 0;
    }
    return v.toDouble();
}

namespace {

// To the nearest integer, halves away from zero (1.15 * 100 is 114.99999999999999: 115).
qlonglong nearestInteger(double d)
{
    // NaN and infinity have no integer, and casting them would be undefined behaviour; so would
    // casting a value out of range, hence the clamp before the cast below.
    if (!std::isfinite(d))
        return 0;
    d = std::round(d);
    constexpr double limit = 9.2e18;   // inside the range of qlonglong
    return qlonglong(std::clamp(d, -limit, limit));
}

} // namespace

qlonglong toLargeInt(const QVariant& v)
{
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return nearestInteger(v.toDouble());
    // Text is read as a decimal number and then rounded, so "12,7" gives 13.
    if (v.typeId() == QMetaType::QString)
        return nearestInteger(toFloat(v));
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
    if (v.typeId() == QMetaType::QString) {
        // the ISO day the database holds, by its digits (a list reads thousands)
        const QString& t = *static_cast<const QString*>(v.constData());
        // Checks no bounds: the length test below must come before any call. A character that is
        // no digit gives -1, which the test on year, month and day turns away.
        auto digits = [&t](int at, int n) {
            int value = 0;
            for (int i = at; i < at + n; ++i) {
                if (t[i] < u'0' || t[i] > u'9')
                    return -1;
                value = value * 10 + (t[i].unicode() - u'0');
            }
            return value;
        };
        if (t.size() >= 10 && t[4] == u'-' && t[7] == u'-' && (t.size() == 10 || !t[10].isDigit())) {
            const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
            if (year > 0 && month >= 0 && day >= 0) {
                const QDate d(year, month, day);
                if (d.isValid())
                    return d;
            }
        }
    }
    // Slower way for everything else. Only the first ten characters count, so "05/03/2026 14:00"
    // fails as ISO and is then read as 5 March 2026. What fits neither form comes back as an
    // invalid date, not as an exception.
    const QString s = v.toString();
    QDate d = QDate::fromString(s.left(10), Qt::ISODate);
    if (!d.isValid())
        d = QDate::fromString(s.left(10), "dd/MM/yyyy");
    return d;
}

namespace {

// A text read from the database as a local date and time (mktime is dear: a list reads the same
// few dates over and over).
QDateTime parseFieldDateTime(const QVariant& v)
{
    QString s = v.toString().trimmed();
    // Ten characters are a day without a time, which becomes the start of that day.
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

} // namespace

QDateTime toDateTime(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    if (v.typeId() != QMetaType::QString)
        return parseFieldDateTime(v);
    // One cache per thread, so no lock is needed. The key is the exact text, and texts that cannot
    // be read are remembered too, as invalid results.
    thread_local QHash<QString, QDateTime> lidas;
    const QString texto = v.toString();
    const auto it = lidas.constFind(texto);
    if (it != lidas.cend())
        return *it;
    // Emptying the whole cache at 4096 entries bounds its memory without tracking which entries
    // are old.
    if (lidas.size() >= 4096)
        lidas.clear();
    return *lidas.insert(texto, parseFieldDateTime(v));
}

// Judges by the variant's type alone and does not look at whether it is null; an invalid variant
// gives Unknown.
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

// Brings a value to the one type its field type is held in, such as double for Float and qlonglong
// for Integer, and passes it on unchanged when it already has it. Null stays null and unreadable
// dates become null, but text without a readable number becomes 0.
QVariant toFieldValue(const QVariant& v, FieldType t)
{
    if (v.isNull())
        return QVariant();
    switch (t) {
    case FieldType::Float:
        return v.typeId() == QMetaType::Double ? v : QVariant(toFloat(v));
    case FieldType::Integer:
        return v.typeId() == QMetaType::LongLong ? v : QVariant(toLargeInt(v));
    case FieldType::Date: {
        const QDate d = toDate(v);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::DateTime: {
        const QDateTime dt = toDateTime(v);
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case FieldType::String: {
        // Empty text and null are the same thing for a field; text made of spaces is kept.
        if (v.typeId() == QMetaType::QString)
            return v.toString().isEmpty() ? QVariant() : v;
        const QString s = toString(v);
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    case FieldType::Boolean:
        if (v.typeId() == QMetaType::Bool)
            return v;
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString().trimmed().toUpper();
            // Any other text counts as true only if it is a number other than zero: "1" and "-1"
            // are true, "0" and "N" false.
            return QVariant(s == "TRUE" || s == "S" || s == "SIM" || s == "T" || (s.toDouble() != 0));
        }
        return QVariant(toFloat(v) != 0);
    case FieldType::Blob:
        return v.typeId() == QMetaType::QByteArray ? v : QVariant(v.toByteArray());
    case FieldType::Unknown: break;
    }
    if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
        return QVariant();
    return v;
}

namespace {

const QLocale& brazil()
{
    static const QLocale l(QLocale::Portuguese, QLocale::Brazil);
    return l;
}

// A number typed with the decimal comma (thousands dots allowed) or, without a comma, with a dot.
bool readNumber(QString s, double& out)
{
    s = s.trimmed();
    bool ok = false;
    if (s.contains(',')) {
        out = brazil().toDouble(s, &ok);
        // Where the locale refuses the text, dots are dropped and the comma becomes the decimal
        // point, so "12.34,5" is then 1234.5.
        if (!ok) {
            QString plain = s;
            plain.remove('.').replace(',', '.');
            out = plain.toDouble(&ok);
        }
    } else {
        // Without a comma a dot is decimal here: "1.500" is 1.5, whereas readTypedNumber takes it
        // for 1500.
        out = s.toDouble(&ok);
        if (!ok)
            out = brazil().toDouble(s, &ok);
    }
    return ok && std::isfinite(out);
}

// Digits with at most one comma, no sign and no dots: the same decimal text read from a small
// buffer. False when the text is not of that form (or too long for the buffer).
bool readPlainTypedNumber(QStringView text, double& out)
{
    char buffer[48];
    qsizetype n = 0;
    bool comma = false;
    bool digits = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The spare bytes hold the zeros added around the decimal point. Longer text is left to
        // the general reader.
        if (n >= qsizetype(sizeof buffer) - 3)
            return false;
        if (u >= u'0' && u <= u'9') {
            buffer[n++] = char(u);
            digits = true;
        } else if (u == u',' && !comma) {
            comma = true;
            // Zeros are supplied on both sides of the point: ",5" becomes "0.5" and, after the
            // loop, "12," becomes "12.0".
            if (n == 0)
                buffer[n++] = '0';
            buffer[n++] = '.';
        } else {
            return false;
        }
    }
    if (!digits)
        return false;
    if (buffer[n - 1] == '.')
        buffer[n++] = '0';
    const auto read = std::from_chars(buffer, buffer + n, out);
    return read.ec == std::errc() && read.ptr == buffer + n && std::isfinite(out);
}

// A number as a Brazilian user types it: "1.500.000", "1.234,56", "-12,5", ",5". Dots only group
// thousands (groups of three digits after the first), the comma is the only decimal separator.
bool readTypedNumber(const QString& text, double& out)
{
    // The common case without building strings. A false here only means "not that simple form", so
    // the full rules below still decide.
    if (readPlainTypedNumber(QStringView(text).trimmed(), out))
        return true;
    QString s = text.trimmed();
    QString sign;
    // The sign is taken off first, so that everything left has to be digits, dots and one comma.
    if (s.startsWith(u'-') || s.startsWith(u'+')) {
        if (s.startsWith(u'-'))
            sign = QStringLiteral("-");
        s = s.mid(1).trimmed();
    }
    const QStringList parts = s.split(u',');
    if (parts.size() > 2)
        return false;
    const QString& whole = parts[0];
    const QString fraction = parts.size() == 2 ? parts[1] : QString();
    auto digitsOnly = [](const QString& d) {
        return std::all_of(d.begin(), d.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    // One side of the comma may be empty, as in "5," or ",5", but not both.
    if (!digitsOnly(fraction) || (whole.isEmpty() && fraction.isEmpty()))
        return false;
    QString plain;
    const QStringList groups = whole.split(u'.');
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QString& g = groups[i];
        // A single group may have any length. With dots, "1.500.000" passes, while "1.50" and
        // "1500.000" are refused instead of being guessed at.
        const bool sized = groups.size() == 1 || (i == 0 ? g.size() >= 1 && g.size() <= 3 : g.size() == 3);
        if (!digitsOnly(g) || !sized)
            return false;
        plain += g;
    }
    bool ok = false;
    out = (sign + (plain.isEmpty() ? QStringLiteral("0") : plain) + u'.' + (fraction.isEmpty() ? QStringLiteral("0") : fraction))
              .toDouble(&ok);
    return ok && std::isfinite(out);
}

// "31/12/2026", "1/2/2026" or "1/2/26" (two-digit years below 50 are of this century).
QDate readDate(const QString& s)
{
    const QStringList parts = s.split('/');
    if (parts.size() != 3)
        return {};
    bool okDay = false, okMonth = false, okYear = false;
    const int day = parts[0].trimmed().toInt(&okDay);
    const int month = parts[1].trimmed().toInt(&okMonth);
    int year = parts[2].trimmed().toInt(&okYear);
    // Years have one, two or four digits; three are refused as a typing slip would be ambiguous.
    if (!okDay || !okMonth || !okYear || parts[2].trimmed().size() > 4 || parts[2].trimmed().size() == 3)
        return {};
    // "26" becomes 2026, "49" 2049 and "50" 1950.
    if (parts[2].trimmed().size() <= 2)
        year += year < 50 ? 2000 : 1900;
    // May be invalid, as for 31/02/2026; callers check isValid().
    return QDate(year, month, day);
}

} // namespace

QVariant fromUserText(const QString& text, FieldType t)
{
    // Only numbers follow stricter rules when typed; the other types share fromText.
    if (t != FieldType::Float && t != FieldType::Integer)
        return fromText(text, t);
    const QString s = text.trimmed();
    if (s.isEmpty())
        return QVariant();
    double d = 0;
    if (t == FieldType::Float) {
        if (!readTypedNumber(s, d))
            throw Error(QStringLiteral("'%1' não é um valor de ponto flutuante válido").arg(text));
        return d;
    }
    // The whole-number test is on the value, not the text: "12,0" is accepted as 12, "12,5"
    // throws. readTypedNumber must run first, because it fills d.
    if (!readTypedNumber(s, d) || d != std::floor(d))
        throw Error(QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
    return qlonglong(d);
}

QVariant fromText(const QString& text, FieldType t)
{
    const QString s = text.trimmed();
    // Blank input clears the field. String and Unknown are left out because their text is kept
    // untrimmed, and only a truly empty one becomes null at the end.
    if (t != FieldType::String && t != FieldType::Unknown && s.isEmpty())
        return QVariant();
    switch (t) {
    case FieldType::Float: {
        double d = 0;
        if (!readNumber(s, d))
            throw Error(QStringLiteral("'%1' não é um valor de ponto flutuante válido").arg(text));
        return d;
    }
    case FieldType::Integer: {
        double d = 0;
        if (!readNumber(s, d) || d != std::floor(d))
            throw Error(QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
        return qlonglong(d);
    }
    case FieldType::Date: {
        const QDate d = readDate(s);
        if (!d.isValid())
            throw Error(QStringLiteral("'%1' não é uma data válida").arg(text));
        return d;
    }
    case FieldType::DateTime: {
        // Tried in turn, from padded to unpadded: "5/3/2026 9:05" is taken by the last. Text with
        // a day alone matches none and goes to readDate.
        for (const char* f : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "d/M/yyyy H:mm:ss", "d/M/yyyy H:mm"}) {
            const QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(f));
            if (dt.isValid())
                return dt;
        }
        const QDate d = readDate(s);
        if (d.isValid())
            return d.startOfDay();
        throw Error(QStringLiteral("'%1' não é uma data e hora válida").arg(text));
    }
    case FieldType::Boolean: {
        const QString u = s.toUpper();
        if (u == "TRUE" || u == "SIM" || u == "S" || u == "1" || u == "T")
            return true;
        if (u == "FALSE" || u == "NÃO" || u == "NAO" || u == "N" || u == "0" || u == "F")
            return false;
        // Unlike toFieldValue, which takes unknown words as false, typed text has to be one of the
        // listed words.
        throw Error(QStringLiteral("'%1' não é um valor lógico válido").arg(text));
    }
    case FieldType::Blob: return text.isEmpty() ? QVariant() : QVariant(text.toUtf8());
    case FieldType::String:
    case FieldType::Unknown: break;
    }
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace convert

namespace {

QString plainNumber(double d)
{
    QString s = QString::number(d, 'g', 15);
    // The comma matters for reading back: fromUserText would take the dot of "1.234" as a
    // thousands separator.
    s.replace('.', ',');
    return s;
}

} // namespace

// The owner is used without a null check by the value methods, so it has to exist for as long as
// the field is used.
Field::Field(Query* owner, int index, QString name, FieldType type, FieldKind kind, int size)
    : owner_(owner), index_(index), name_(std::move(name)), type_(type), kind_(kind), size_(size) {}

QVariant Field::value() const { return owner_->currentValue(index_); }

bool Field::isNull() const { return value().isNull(); }

bool Field::asBoolean() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // Null gives 0 and so false; a fraction is rounded first, so 0.4 is false as well.
    return convert::toLargeInt(v) != 0;
}

QVariant Field::oldValue() const { return owner_->oldFieldValue(index_); }

void Field::setValue(const QVariant& v) { owner_->setFieldValue(*this, v); }

void Field::setText(const QString& text)
{
    // The handler replaces the whole step: nothing is converted or stored unless it does so
    // itself, for example with setValue. Calling setText on the same field from it would recurse.
    if (onSetText) {
        onSetText(*this, text);
        return;
    }
    // The conversion throws before setValue is reached, so refused text leaves the value as it
    // was.
    setValue(convert::fromUserText(text, type_));
}

bool Field::modified() const { return owner_->fieldAssigned(index_); }

void Field::setModified(bool on) { owner_->setFieldAssigned(index_, on); }

Qt::Alignment Field::effectiveAlignment() const
{
    // An alignment set on the field wins; zero flags mean "by type".
    if (alignment)
        return alignment;
    if (type_ == FieldType::Float || type_ == FieldType::Integer)
        return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

QString Field::formatValue(const QVariant& v, bool forDisplay) const
{
    if (v.isNull())
        return {};
    // Numbers use the mask in both modes. Dates use it for display only, so the text offered for
    // editing keeps the dd/MM/yyyy form that fromText reads.
    const QString& mask = forDisplay ? displayFormat : editFormat;
    switch (type_) {
    case FieldType::Float:
    case FieldType::Integer: {
        const double d = convert::toFloat(v);
        if (!mask.isEmpty())
            return format::formatFloat(mask, d);
        return type_ == FieldType::Integer ? QString::number(convert::toLargeInt(v)) : plainNumber(d);
    }
    case FieldType::Date: {
        const QDate d = convert::toDate(v);
        if (forDisplay && !mask.isEmpty())
            return format::formatDateTime(mask, d.startOfDay());
        return d.toString("dd/MM/yyyy");
    }
    case FieldType::DateTime: {
        const QDateTime dt = convert::toDateTime(v);
        if (forDisplay && !mask.isEmpty())
            return format::formatDateTime(mask, dt);
        return dt.time() == QTime(0, 0) ? dt.toString("dd/MM/yyyy") : dt.toString("dd/MM/yyyy HH:mm:ss");
    }
    case FieldType::Boolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Blob: return QStringLiteral("(BLOB)");
    case FieldType::String: return v.toString();
    case FieldType::Unknown: break;
    }
    // Handled apart from toString, which would write the decimal dot instead of the comma.
    if (v.typeId() == QMetaType::Double)
        return plainNumber(v.toDouble());
    return convert::toString(v);
}

QString Field::text() const
{
    // The flag tells the handler whether the text is for display. It should start from value(),
    // since calling text() or displayText() from it would come straight back here.
    if (onGetText)
        return onGetText(*this, false);
    return formatValue(value(), false);
}

QString Field::displayText() const
{
    if (onGetText)
        return onGetText(*this, true);
    return formatValue(value(), true);
}

void Param::setValue(const QVariant& v)
{
    value_ = v;
    // While no type is declared, the type follows each new value.
    if (!declared_)
        type_ = convert::typeOfValue(v);
}

void Param::assignField(const Field& f, bool oldValue)
{
    // The field's type is handed over explicitly, because a null value alone would not tell it.
    setDataType(f.dataType());
    setValue(oldValue ? f.oldValue() : f.value());
}

FieldType Param::effectiveType() const
{
    if (type_ != FieldType::Unknown)
        return type_;
    // Can still be Unknown, for instance when no value has been set.
    return convert::typeOfValue(value_);
}

// Names match regardless of case and the first match wins. The pointer leads into items_, so it is
// good only while that element stays in place; paramByName is the variant that throws instead of
// returning null.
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
