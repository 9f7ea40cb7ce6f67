/*
 * Prepares a statement on the libpq connection that Qt's driver already holds, runs it with bound
 * values and turns the text results into QVariants. The caller prepares once, then for each run
 * asks canRun, calls run and collects the answer with takeRows or rowsAffected. Parameters pass
 * through pgParameter both in canRun and in run, so a value it refuses keeps the run off this
 * path. One result at a time is held by the statement, and the next run, takeRows, finish or the
 * destructor frees it.
 */
#include "platform/db/PostgresRows.h"
#include "platform/db/Utf8Text.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <libpq-fe.h>

namespace kavro::db {
namespace {

// Type OIDs of the server's catalogue (pg_type).
constexpr unsigned kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701,
                   kDate = 1082, kTime = 1083, kTimestamp = 1114, kTimestampTz = 1184, kTimeTz = 1266, kNumeric = 1700;

std::atomic<bool> pgStatementsOn{true};
// Shared by the whole process, so two statements get different server-side names even when they
// live on one connection.
std::atomic<unsigned> pgStatementNames{0};

// An error as Qt's driver words it: the server's message and its SQLSTATE.
QSqlError pgError(pg_conn* conn, const pg_result* result, const char* what)
{
    // The result may be null when libpq could not produce one; the message then comes from the
    // connection alone, without a code.
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QString code = state ? QString::fromLatin1(state) : QString();
    QString text = QString::fromUtf8(PQerrorMessage(conn));
    if (!code.isEmpty())
        text += QLatin1Char('(') + code + QLatin1Char(')');
    return QSqlError(QStringLiteral("QPSQL: ") + QLatin1String(what), text, QSqlError::StatementError, code);
}

// A null result counts as a failure, so callers need no check of their own.
bool pgOk(const pg_result* r, ExecStatusType wanted) { return r && PQresultStatus(r) == wanted; }

// Reads exactly n digits and gives -1 as soon as one character is no digit: "07" gives 7, "7-"
// gives -1. The text must have at least n readable characters.
int pgDigits(const char* s, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

// "yyyy-mm-dd" at s; an invalid date when the text is not in that form.
QDate pgDay(const char* s)
{
    // Positions up to s[9] are read without a length, so callers make sure of at least ten
    // characters first.
    if (s[4] != '-' || s[7] != '-')
        return {};
    const int y = pgDigits(s, 4), m = pgDigits(s + 5, 2), d = pgDigits(s + 8, 2);
    return y < 0 || m < 0 || d < 0 ? QDate() : QDate(y, m, d);
}

double pgDouble(const char* s, int n)
{
    if (n == 3 && std::memcmp(s, "NaN", 3) == 0)
        return std::nan("");
    if (n == 8 && std::memcmp(s, "Infinity", 8) == 0)
        return HUGE_VAL;
    if (n == 9 && std::memcmp(s, "-Infinity", 9) == 0)
        return -HUGE_VAL;
    double d = 0;
    // from_chars ignores the locale, so the decimal point is read the same way on every machine.
    const auto r = std::from_chars(s, s + n, d);
    if (r.ec == std::errc::result_out_of_range)
        return QString::fromLatin1(s, n).toDouble();   // as the driver, beyond a double's range
    return r.ec == std::errc() ? d : 0.0;
}

// A value the driver sends as NULL: no value, or a null text, byte array or date.
bool pgNullParameter(const QVariant& v)
{
    // run relies on the same test to decide between a null pointer and a text, so an empty but
    // non-null string stays distinct from NULL.
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString: return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray: return static_cast<const QByteArray*>(v.constData())->isNull();
    case QMetaType::QDate: return static_cast<const QDate*>(v.constData())->isNull();
    default: return false;
    }
}

// The text a parameter travels in, as the driver would write its literal. False: the driver would
// write it otherwise (the run goes through the driver).
bool pgParameter(const QVariant& v, unsigned slotType, QByteArray& out, int& format)
{
    // Format 0 is libpq's text form and 1 its binary form; only byte arrays switch to 1. Both
    // outputs are reset first because canRun reuses one pair of variables for all its values.
    format = 0;
    out.clear();
    if (pgNullParameter(v))
        return true;
    switch (v.typeId()) {
    case QMetaType::QString: out = static_cast<const QString*>(v.constData())->toUtf8(); return true;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong: out = QByteArray::number(v.toLongLong()); return true;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong: out = QByteArray::number(v.toULongLong()); return true;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (std::isnan(d))
            out = "NaN";
        else if (std::isinf(d))
            out = d > 0 ? "Infinity" : "-Infinity";
        else
            out = QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
        // The shortest form of a very large or small number has an exponent, such as "1e-05" for
        // 0.00001, and is refused. "NaN" and "Infinity" contain no lower-case e and pass.
        return !out.contains('e');
    }
    case QMetaType::QByteArray:
        // Bytes go out raw in binary form, which needs no escaping but is only right when the
        // server expects a bytea in that slot.
        if (slotType != kBytea)
            return false;
        out = v.toByteArray();
        format = 1;
        return true;
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        // The ISO form has four year digits, so years outside this range are left to the driver.
        if (d.year() < 1 || d.year() > 9999)
            return false;
        out = d.toString(Qt::ISODate).toLatin1();
        return true;
    }
    default: return false;
    }
}

} // namespace

bool postgresStatementsEnabled() { return pgStatementsOn.load(std::memory_order_relaxed); }
void setPostgresStatementsEnabled(bool on) { pgStatementsOn.store(on, std::memory_order_relaxed); }

pg_conn* postgresConnection(const QSqlDatabase& db)
{
    QSqlDriver* driver = db.driver();
    if (!driver || !driver->isOpen())
        return nullptr;
    const QVariant h = driver->handle();
    // The type name is compared before the cast below, because constData is only an untyped
    // address of the stored pointer.
    if (!h.isValid() || (qstrcmp(h.typeName(), "pg_conn*") != 0 && qstrcmp(h.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<pg_conn* const*>(h.constData());
}

// Copies the text in one pass and replaces each bare question mark by the next number. For
// example, "a = ? AND b = '?' AND c = ?" becomes "a = $1 AND b = '?' AND c = $2" with a count of
// 2.
QString numberedPlaceholders(const QString& text, int* count)
{
    QString out;
    out.reserve(text.size() + 16);
    int n = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c == u'\'' || c == u'"') {
            // a quoted text or name, its doubled quotes inside
            const qsizetype end = text.indexOf(c, i + 1);
            // A doubled quote needs no special case: 'it''s' is read as two quoted runs side by
            // side, both copied unchanged. Without a closing quote the rest of the text is copied.
            const qsizetype last = end < 0 ? size - 1 : end;
            out += QStringView(text).mid(i, last - i + 1);
            i = last;
        } else if (c == u'-' && i + 1 < size && text.at(i + 1) == u'-') {
            const qsizetype end = text.indexOf(u'\n', i);
            const qsizetype last = end < 0 ? size - 1 : end;
            out += QStringView(text).mid(i, last - i + 1);
            i = last;
        } else if (c == u'/' && i + 1 < size && text.at(i + 1) == u'*') {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype last = end < 0 ? size - 1 : end + 1;
            out += QStringView(text).mid(i, last - i + 1);
            i = last;
        } else if (c == u'?') {
            out += u'$';
            out += QString::number(++n);
        } else {
            out += c;
        }
    }
    if (count)
        *count = n;
    return out;
}

// prepare stores these types per column and takeRows uses them for its typed nulls, so a type
// added here needs a matching case in postgresValue.
int postgresMetaType(unsigned oid)
{
    switch (oid) {
    case kBool: return QMetaType::Bool;
    case kInt8: return QMetaType::LongLong;
    case kInt2:
    case kInt4: return QMetaType::Int;
    case kFloat4:
    case kFloat8:
    case kNumeric: return QMetaType::Double;
    case kDate: return QMetaType::QDate;
    case kTime:
    case kTimeTz: return QMetaType::QTime;
    case kTimestamp:
    case kTimestampTz: return QMetaType::QDateTime;
    case kBytea: return QMetaType::QByteArray;
    default: return QMetaType::QString;
    }
}

QVariant postgresValue(const char* s, int n, unsigned oid)
{
    switch (oid) {
    case kBool: return QVariant(n > 0 && s[0] == 't');
    case kInt2:
    case kInt4: {
        int v = 0;
        std::from_chars(s, s + n, v);
        return QVariant(v);
    }
    case kInt8:
        // A negative bigint comes back signed and any other unsigned, so the variant's own type
        // can differ from the LongLong that postgresMetaType names for the column.
        if (n > 0 && s[0] == '-') {
            qlonglong v = 0;
            std::from_chars(s, s + n, v);
            return QVariant(v);
        } else {
            qulonglong v = 0;
            std::from_chars(s, s + n, v);
            return QVariant(v);
        }
    case kFloat4:
    case kFloat8:
    case kNumeric: return QVariant(pgDouble(s, n));
    case kDate:
        // The usual ten characters are read by position without building a string; any other
        // length goes through Qt's parser.
        if (n == 10)
            return QVariant(pgDay(s));
        return QVariant(QDate::fromString(QString::fromLatin1(s, n), Qt::ISODate));
    case kTime:
    case kTimeTz: return QVariant(QTime::fromString(QString::fromLatin1(s, n), Qt::ISODate));
    case kTimestamp:
        // Only whole seconds fit this quick form, as in "2024-03-05 07:08:09" with 19 characters.
        // With a fraction such as ".5" the length is 21 and Qt's parser takes over, as it does
        // when a part is out of range.
        if (n == 19 && s[10] == ' ' && s[13] == ':' && s[16] == ':') {
            const int h = pgDigits(s + 11, 2), m = pgDigits(s + 14, 2), sec = pgDigits(s + 17, 2);
            const QDate d = pgDay(s);
            if (d.isValid() && h >= 0 && m >= 0 && sec >= 0 && QTime::isValid(h, m, sec))
                return QVariant(QDateTime(d, QTime(h, m, sec)));
        }
        return QVariant(QDateTime::fromString(QString::fromLatin1(s, n), Qt::ISODate));
    // The text carries an offset from UTC, so the parsed moment is converted to the local time of
    // this machine.
    case kTimestampTz: return QVariant(QDateTime::fromString(QString::fromLatin1(s, n), Qt::ISODate).toLocalTime());
    case kBytea: {
        size_t length = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(s), &length);
        // The byte array takes its own copy, since libpq allocated the buffer and it must go back
        // through PQfreemem.
        QByteArray out(reinterpret_cast<const char*>(bytes), qsizetype(length));
        PQfreemem(bytes);
        return QVariant(out);
    }
    default: return QVariant(textFromUtf8(s, n));
    }
}

void keepDriverTextsWhole(const QSqlQuery& query, std::vector<QVariant>& row)
{
    const QSqlResult* result = query.result();
    const QVariant h = result ? result->handle() : QVariant();
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGresult*") != 0 && qstrcmp(h.typeName(), "pg_result*") != 0))
        return;
    const pg_result* r = *static_cast<pg_result* const*>(h.constData());
    // a forward-only query holds its current row alone, as the driver reads it
    const int at = query.isForwardOnly() ? 0 : query.at();
    // Leaves the row alone unless the result really has this record and as many columns as the
    // row, since both are indexed together below.
    if (!r || at < 0 || at >= PQntuples(r) || PQnfields(r) != int(row.size()))
        return;
    for (int i = 0; i < int(row.size()); ++i) {
        if (row[size_t(i)].typeId() != QMetaType::QString || PQgetisnull(r, at, i))
            continue;
        const char* s = PQgetvalue(r, at, i);
        const int n = PQgetlength(r, at, i);
        // Only a text that begins with the three bytes of a UTF-8 byte order mark is read again
        // from libpq; the others keep the driver's value.
        if (n >= 3 && s[0] == '\xEF' && s[1] == '\xBB' && s[2] == '\xBF')
            row[size_t(i)] = QVariant(textFromUtf8(s, n));
    }
}

std::unique_ptr<PostgresStatement> PostgresStatement::prepare(const QSqlDatabase& db, const QString& text,
                                                              std::optional<QSqlError>& error)
{
    pg_conn* conn = postgresConnection(db);
    // A command still in progress on the connection rules out another, so the answer is null
    // without an error, just as for a connection that is not libpq's.
    if (!conn || PQtransactionStatus(conn) == PQTRANS_ACTIVE)
        return nullptr;
    std::unique_ptr<PostgresStatement> st(new PostgresStatement);
    st->driver_ = db.driver();
    st->conn_ = conn;
    st->name_ = "kavro_" + QByteArray::number(++pgStatementNames);
    int count = 0;
    const QByteArray sql = numberedPlaceholders(text, &count).toUtf8();
    // No parameter types are given, so the server infers them from the text; the describe step
    // below reads back what it chose.
    pg_result* r = PQprepare(conn, st->name_.constData(), sql.constData(), 0, nullptr);
    if (!pgOk(r, PGRES_COMMAND_OK)) {
        error = pgError(conn, r, "Unable to prepare statement");
        PQclear(r);
        st->name_.clear();   // nothing to free on the server
        return nullptr;
    }
    PQclear(r);
    // Kept because a run planned with its values sends the text again instead of the name.
    st->sql_ = sql;
    r = PQdescribePrepared(conn, st->name_.constData());
    if (!pgOk(r, PGRES_COMMAND_OK)) {
        error = pgError(conn, r, "Unable to prepare statement");
        PQclear(r);
        // The name is still set here, so the destructor frees the prepared statement on the server
        // where the connection allows it.
        return nullptr;
    }
    for (int i = 0; i < PQnparams(r); ++i)
        st->paramTypes_.push_back(PQparamtype(r, i));
    for (int i = 0; i < PQnfields(r); ++i) {
        st->names_ << QString::fromUtf8(PQfname(r, i));
        st->oids_.push_back(PQftype(r, i));
        st->metaTypes_.push_back(postgresMetaType(PQftype(r, i)));
    }
    PQclear(r);
    return st;
}

PostgresStatement::~PostgresStatement()
{
    // The result belongs to the client, so it is freed even when the connection has since gone.
    finish();
    // freed on the server while the connection is the one it was prepared on; a failed transaction
    // refuses every command but its end (the name is never used again either way)
    if (name_.isEmpty() || !connected())
        return;
    const PGTransactionStatusType status = PQtransactionStatus(conn_);
    if (status != PQTRANS_IDLE && status != PQTRANS_INTRANS)
        return;
    PQclear(PQexec(conn_, ("DEALLOCATE " + name_).constData()));
}

bool PostgresStatement::connected() const
{
    // The driver object may be gone, closed or opened again on another connection. Comparing the
    // handles catches the last case before conn_ is passed to libpq.
    return driver_ && driver_->isOpen() && conn_ && driver_->handle().isValid()
           && *static_cast<pg_conn* const*>(driver_->handle().constData()) == conn_;
}

bool PostgresStatement::canRun(const QSqlDatabase& db, const std::vector<QVariant>& values) const
{
    // The order matters: connected() must hold before conn_ is used to ask for the transaction
    // status.
    if (db.driver() != driver_.data() || !connected() || PQtransactionStatus(conn_) == PQTRANS_ACTIVE
        || values.size() != paramTypes_.size())
        return false;
    QByteArray text;
    int format = 0;
    // A trial conversion whose texts are thrown away; run converts the values again.
    for (size_t i = 0; i < values.size(); ++i)
        if (!pgParameter(values[i], paramTypes_[i], text, format))
            return false;
    return true;
}

// Expects canRun to have accepted the same values, since paramTypes_ is indexed by their
// positions. Any result of an earlier run is dropped first.
std::optional<QSqlError> PostgresStatement::run(const std::vector<QVariant>& values, bool planWithValues)
{
    finish();
    const size_t n = values.size();
    std::vector<QByteArray> texts(n);
    // A pointer left null is how libpq is told that a parameter is NULL.
    std::vector<const char*> pointers(n, nullptr);
    std::vector<int> lengths(n, 0), formats(n, 0);
    for (size_t i = 0; i < n; ++i) {
        if (!pgParameter(values[i], paramTypes_[i], texts[i], formats[i]))
            return QSqlError(QStringLiteral("QPSQL: Unable to bind value"), QString(), QSqlError::StatementError);
        if (!pgNullParameter(values[i])) {
            pointers[i] = texts[i].constData();
            lengths[i] = int(texts[i].size());
        }
    }
    // The types found at prepare time are passed along, so the server reads the parameters the
    // same way without the prepared statement. The final 0 asks for results as text, the form
    // postgresValue reads.
    if (planWithValues)
        result_ = PQexecParams(conn_, sql_.constData(), int(n), paramTypes_.data(), pointers.data(), lengths.data(),
                               formats.data(), 0);
    else
        result_ = PQexecPrepared(conn_, name_.constData(), int(n), pointers.data(), lengths.data(), formats.data(), 0);
    if (pgOk(result_, PGRES_TUPLES_OK) || pgOk(result_, PGRES_COMMAND_OK))
        return std::nullopt;
    // The error is built before finish, which frees the result its code is read from.
    QSqlError e = pgError(conn_, result_, "Unable to create query");
    finish();
    return e;
}

bool PostgresStatement::answersRows() const { return pgOk(result_, PGRES_TUPLES_OK); }

int PostgresStatement::rowsAffected() const
{
    if (!result_)
        return 0;
    // libpq gives an empty string for a command without a row count, and n then stays 0.
    const char* tuples = PQcmdTuples(result_);
    int n = 0;
    std::from_chars(tuples, tuples + std::strlen(tuples), n);
    return n;
}

std::vector<std::vector<QVariant>> PostgresStatement::takeRows(size_t extra, RowMemory* memory)
{
    std::vector<std::vector<QVariant>> rows;
    if (!answersRows())
        return rows;
    const int count = PQntuples(result_);
    const int columns = PQnfields(result_);
    std::vector<unsigned> oids(static_cast<size_t>(columns));
    std::vector<QVariant> nulls(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        oids[size_t(c)] = PQftype(result_, c);
        // One typed null per column is made up front and copied into each row that needs it.
        nulls[size_t(c)] = QVariant(QMetaType(postgresMetaType(oids[size_t(c)])));
    }
    rows.reserve(size_t(count));
    for (int r = 0; r < count; ++r) {
        std::vector<QVariant> row;
        // The columns are appended with push_back, so a recycled vector has to arrive empty.
        if (memory)
            row = memory->take(size_t(columns) + extra);
        else
            row.reserve(size_t(columns) + extra);
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(result_, r, c))
                row.push_back(nulls[size_t(c)]);
            else
                row.push_back(postgresValue(PQgetvalue(result_, r, c), PQgetlength(result_, r, c), oids[size_t(c)]));
        }
        rows.push_back(std::move(row));
    }
    // After this a second call returns no rows and rowsAffected gives 0, so the count has to be
    // read before the rows are taken.
    finish();
    return rows;
}

// Resetting the pointer makes repeated calls harmless, which run, takeRows and the destructor
// count on.
void PostgresStatement::finish()
{
    if (result_) {
        PQclear(result_);
        result_ = nullptr;
    }
}

} // namespace kavro::db
