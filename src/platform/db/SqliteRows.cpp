#include "platform/db/SqliteRows.h"
#include "platform/db/Utf8Text.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlResult>
#include <QDateTime>
#include <QHashFunctions>
#include <algorithm>
#include <array>
#include <cstring>
#include <sqlite3.h>
#include <string>

namespace kavro::db {
namespace {

// A column's value is read through its sqlite3_value: SQLite's per-column calls each take the
// connection's lock and check for a failed allocation, for every value of every row.

QString sqliteText(sqlite3_value* value)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return textFromUtf8(text, sqlite3_value_bytes(value));
}

// The driver's Null: a Null of text. A Null text holds no data, so a copy of it is its bytes as they
// stand, with no reference to take: a list has hundreds of thousands of Nulls, each made without a
// call into Qt. (Where a Null text would hold data, it is copied as any value.)
struct SqliteNull {
    QVariant value{QMetaType::fromType<QString>()};
    bool plain = !value.data_ptr().is_shared && value.data_ptr().is_null &&
                 !const_cast<QString*>(static_cast<const QString*>(value.constData()))->data_ptr().d_ptr();
    // Whether v is this Null, byte for byte.
    bool is(const QVariant& v) const { return plain && std::memcmp(&v.data_ptr(), &value.data_ptr(), sizeof(QVariant::Private)) == 0; }
};

const SqliteNull& theSqliteNull()
{
    static const SqliteNull null;
    return null;
}

QVariant sqliteNull()
{
    const SqliteNull& null = theSqliteNull();
    if (!null.plain)
        return null.value;
    QVariant v;
    v.data_ptr() = null.value.data_ptr();
    return v;
}

// The value as Qt's driver reads it (its numbers as double, as the dataset asks of it).
QVariant sqliteDriverValue(sqlite3_value* value, int kind)
{
    switch (kind) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_value_int64(value)));
    case SQLITE_FLOAT: return QVariant(sqlite3_value_double(value));
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_value_blob(value));
        return QVariant(QByteArray(data, sqlite3_value_bytes(value)));
    }
    case SQLITE_NULL: return sqliteNull();
    default: return QVariant(sqliteText(value));
    }
}

// The last texts read from one column of a result: a text equal (byte for byte) to one of them is
// given as the same shared QString, neither decoded nor allocated again. A list repeats most of its
// texts (situations, names, flags) row after row. A column starts with a few texts compared in turn;
// one that keeps missing them (names of many parties, in any order) remembers more, by a hash of the
// bytes.
class SqliteColumnTexts {
public:
    // The column's text of the current row; `emptyIsNull` gives an empty text as Null (a field of text).
    QVariant text(sqlite3_value* column, bool emptyIsNull)
    {
        const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(column));
        const int n = sqlite3_value_bytes(column);
        if (n == 0 || !t)
            return emptyIsNull ? QVariant() : QVariant(QString());
        if (!hashed_.empty())
            return hashedText(t, n);
        for (Entry& e : recent_)
            if (e.used && e.same(t, n))
                return e.value;
        Entry& e = recent_[next_];
        next_ = (next_ + 1) % kRecent;
        e.keep(t, n);
        QVariant value = e.value;
        if (++misses_ == kMissesBeforeHash) {
            hashed_.resize(kHashed);
            for (Entry& r : recent_)
                hashed_[slot(r.bytes.data(), int(r.bytes.size()))] = std::move(r);
        }
        return value;
    }

private:
    static constexpr size_t kRecent = 4;
    static constexpr int kMissesBeforeHash = 16;
    static constexpr size_t kHashed = 64;
    struct Entry {
        std::string bytes;
        QVariant value;
        bool used = false;
        bool same(const char* t, int n) const { return int(bytes.size()) == n && std::memcmp(bytes.data(), t, size_t(n)) == 0; }
        void keep(const char* t, int n)
        {
            bytes.assign(t, size_t(n));
            value = QVariant(textFromUtf8(t, n));
            used = true;
        }
    };
    static size_t slot(const char* t, int n) { return qHashBits(t, size_t(n)) & (kHashed - 1); }
    QVariant hashedText(const char* t, int n)
    {
        Entry& e = hashed_[slot(t, n)];
        if (!e.used || !e.same(t, n))
            e.keep(t, n);
        return e.value;
    }
    std::array<Entry, kRecent> recent_;
    std::vector<Entry> hashed_;
    size_t next_ = 0;
    int misses_ = 0;
};

// A text of the first row: not remembered, since most reads by a key end with it.
QVariant firstRowText(sqlite3_value* value, bool emptyIsNull)
{
    const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(value));
    const int n = sqlite3_value_bytes(value);
    if (n == 0 || !t)
        return emptyIsNull ? QVariant() : QVariant(QString());
    return QVariant(textFromUtf8(t, n));
}

// The value of a column of a known type; the common pairs without the driver's value between.
// `texts` is null for the first row.
QVariant sqliteFieldValue(sqlite3_value* value, FieldType type, SqliteColumnTexts* texts)
{
    auto text = [&](bool emptyIsNull) { return texts ? texts->text(value, emptyIsNull) : firstRowText(value, emptyIsNull); };
    const int kind = sqlite3_value_type(value);
    if (kind == SQLITE_NULL)
        return sqliteNull();
    switch (type) {
    case FieldType::Integer:
        if (kind == SQLITE_INTEGER)
            return QVariant(qlonglong(sqlite3_value_int64(value)));
        break;
    case FieldType::Float:
        if (kind == SQLITE_FLOAT)
            return QVariant(sqlite3_value_double(value));
        if (kind == SQLITE_INTEGER)
            return QVariant(double(sqlite3_value_int64(value)));
        break;
    case FieldType::Date:
        if (kind == SQLITE_TEXT) {
            // the ISO day the database holds, without a text between
            const auto* t = sqlite3_value_text(value);
            const int n = sqlite3_value_bytes(value);
            auto digits = [t](int at, int count) {
                int value = 0;
                for (int i = at; i < at + count; ++i) {
                    if (t[i] < '0' || t[i] > '9')
                        return -1;
                    value = value * 10 + (t[i] - '0');
                }
                return value;
            };
            if (n >= 10 && t[4] == '-' && t[7] == '-') {
                const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
                if (year > 0 && month >= 0 && day >= 0)
                    if (const QDate d(year, month, day); d.isValid())
                        return QVariant(d);
            }
        }
        break;
    case FieldType::String:
        if (kind == SQLITE_TEXT)
            return text(true);
        break;
    case FieldType::Unknown: return kind == SQLITE_TEXT ? text(false) : sqliteDriverValue(value, kind);
    default: break;
    }
    return convert::toFieldValue(sqliteDriverValue(value, kind), type);
}

QSqlError sqliteError(sqlite3_stmt* stmt, const char* what, QSqlError::ErrorType type, int code)
{
    return QSqlError(QCoreApplication::translate("QSQLiteResult", what),
                     QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt))), type, QString::number(code));
}

// A failed step, as the driver reports it. A generic SQLITE_ERROR tells its specific code only
// once the statement is reset.
QSqlError sqliteStepError(sqlite3_stmt* stmt, int rc)
{
    const int code = rc == SQLITE_ERROR ? sqlite3_reset(stmt) : rc;
    QSqlError e = sqliteError(stmt, "Unable to fetch row", QSqlError::ConnectionError, code);
    if (rc != SQLITE_ERROR)
        sqlite3_reset(stmt);
    return e;
}

// A value bound as Qt's driver binds it: Null for a null value (a null text, bytes or date among
// them), integers and numbers as such, bytes as a blob, dates and times as ISO text, anything else
// as its text.
int sqliteBind(sqlite3_stmt* stmt, int slot, const QVariant& v)
{
    auto text = [&](const QString& s) {
        const QByteArray utf8 = s.toUtf8();
        return sqlite3_bind_text(stmt, slot, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    };
    if (v.isNull())
        return sqlite3_bind_null(stmt, slot);
    switch (v.typeId()) {
    case QMetaType::QString: {
        const auto* s = static_cast<const QString*>(v.constData());
        return s->isNull() ? sqlite3_bind_null(stmt, slot) : text(*s);
    }
    case QMetaType::QByteArray: {
        const auto* b = static_cast<const QByteArray*>(v.constData());
        return b->isNull() ? sqlite3_bind_null(stmt, slot)
                           : sqlite3_bind_blob(stmt, slot, b->constData(), int(b->size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool: return sqlite3_bind_int(stmt, slot, v.toInt());
    case QMetaType::Double: return sqlite3_bind_double(stmt, slot, v.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong: return sqlite3_bind_int64(stmt, slot, v.toLongLong());
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.isNull() ? sqlite3_bind_null(stmt, slot) : text(dt.toString(Qt::ISODateWithMs));
    }
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        return t.isNull() ? sqlite3_bind_null(stmt, slot) : text(t.toString(u"hh:mm:ss.zzz"));
    }
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        return d.isNull() ? sqlite3_bind_null(stmt, slot) : text(v.toString());
    }
    default: return text(v.toString());
    }
}

} // namespace

std::optional<QSqlError> runSqliteStatement(sqlite3_stmt* stmt, const std::vector<QVariant>& values)
{
    if (const int rc = sqlite3_reset(stmt); rc != SQLITE_OK)
        return sqliteError(stmt, "Unable to reset statement", QSqlError::StatementError, rc);
    if (sqlite3_bind_parameter_count(stmt) != int(values.size()))
        return QSqlError(QString(), QCoreApplication::translate("QSQLiteResult", "Parameter count mismatch"),
                         QSqlError::StatementError);
    for (size_t i = 0; i < values.size(); ++i)
        if (const int rc = sqliteBind(stmt, int(i) + 1, values[i]); rc != SQLITE_OK)
            return sqliteError(stmt, "Unable to bind parameters", QSqlError::StatementError, rc);
    // a statement run to its end is idle (no longer busy, its read or write ended) until the next
    // run resets it
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE)
        return std::nullopt;
    return sqliteStepError(stmt, rc);
}

QStringList sqliteColumnNames(sqlite3_stmt* stmt)
{
    QStringList names;
    const int n = sqlite3_column_count(stmt);
    for (int i = 0; i < n; ++i)
        names << QString::fromUtf8(sqlite3_column_name(stmt, i)).remove(u'"');
    return names;
}

sqlite3_stmt* sqliteStatement(const QSqlQuery& q)
{
    const QVariant h = q.result() ? q.result()->handle() : QVariant();
    if (!h.isValid())
        return nullptr;
    // the driver's type, known by its name the first time (it registers it itself)
    thread_local QMetaType statementType;
    if (h.metaType() != statementType) {
        if (qstrcmp(h.typeName(), "sqlite3_stmt*") != 0)
            return nullptr;
        statementType = h.metaType();
    }
    return *static_cast<sqlite3_stmt* const*>(h.constData());
}

SpareRows* SpareRows::ofThisThread()
{
    thread_local bool ended = false;
    struct Holder {
        SpareRows rows;
        ~Holder() { ended = true; }
    };
    thread_local Holder holder;
    return ended ? nullptr : &holder.rows;
}

std::vector<QVariant> SpareRows::take(size_t n)
{
    std::vector<QVariant> v;
    if (!rows_.empty()) {
        v = std::move(rows_.back());
        rows_.pop_back();
        bytes_ -= v.capacity() * sizeof(QVariant);
    }
    v.reserve(n);
    return v;
}

namespace {
constexpr size_t kSpareRowsBound = size_t(32) << 20;
}

void SpareRows::keep(RowMemory& memory)
{
    while (memory.kept() > 0)
        keep(memory.take(0));
}

void SpareRows::keep(std::vector<QVariant>&& values)
{
    const size_t bytes = values.capacity() * sizeof(QVariant);
    if (bytes == 0 || bytes_ + bytes > kSpareRowsBound)
        return;
    values.clear();
    bytes_ += bytes;
    rows_.push_back(std::move(values));
}

SqliteRead readSqliteRows(sqlite3_stmt* stmt, const std::vector<FieldType>& types, size_t extra, RowMemory* memory, SpareRows* spare)
{
    SqliteRead out;
    if (memory)
        out.rows = memory->takeList();
    const int columns = int(types.size());
    // the first row was stepped when the statement ran; with none the statement is no longer busy
    if (!sqlite3_stmt_busy(stmt))
        return out;
    // the texts repeated down the columns, from the second row on (a read by a key has one)
    std::vector<SqliteColumnTexts> texts;
    const SqliteNull& null = theSqliteNull();
    for (;;) {
        std::vector<QVariant> row;
        if (memory && (memory->kept() > 0 || !spare || spare->empty()))
            row = memory->takeAsItIs(size_t(columns) + extra);
        else if (spare)
            row = spare->take(size_t(columns) + extra);
        else
            row.reserve(size_t(columns) + extra);
        SqliteColumnTexts* columnTexts = texts.empty() ? nullptr : texts.data();
        // each value over the one the vector held from the last result: a Null over a Null (the
        // same columns are Null row after row) is left as it stands
        const size_t held = row.size();
        for (int i = 0; i < columns; ++i) {
            sqlite3_value* value = sqlite3_column_value(stmt, i);
            SqliteColumnTexts* t = columnTexts ? columnTexts + i : nullptr;
            if (size_t(i) >= held) {
                row.push_back(sqliteFieldValue(value, types[size_t(i)], t));
                continue;
            }
            QVariant& old = row[size_t(i)];
            if (sqlite3_value_type(value) == SQLITE_NULL && null.is(old))
                continue;
            old = sqliteFieldValue(value, types[size_t(i)], t);
        }
        if (held > size_t(columns))
            row.erase(row.begin() + columns, row.end());
        out.rows.push_back(std::move(row));
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            if (texts.empty())
                texts.resize(static_cast<size_t>(columns));
            continue;
        }
        // run to its end the statement is idle: the next run resets it
        if (rc != SQLITE_DONE) {
            out.rows.clear();
            out.error = sqliteStepError(stmt, rc);
        }
        return out;
    }
}

} // namespace kavro::db
