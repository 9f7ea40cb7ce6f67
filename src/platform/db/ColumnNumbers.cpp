/*
 * Checks numbers against the NUMBER definition of their column before they are written. A value is
 * first read as a double, then tested in turn for being finite, for its sign and for its width;
 * the first test that fails gives the refusal. The check serves a single value or every parameter
 * a statement writes straight into a column, whose list is parsed once per SQL text and kept. A
 * separate function turns a refusal into the message.
 */
#include "platform/db/ColumnNumbers.h"

#include "platform/db/Query.h"
#include "platform/db/Schema.h"

#include <QHash>
#include <QLocale>
#include <cmath>
#include <limits>

namespace kavro::db {
namespace {

// The value as a number; nullopt for a null, NaN for what is no number.
std::optional<double> numeroDoValor(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return value.toDouble();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool: return value.toDouble();
    case QMetaType::QString: {
        const QString t = value.toString().trimmed();
        if (t.isEmpty())
            return std::nullopt;
        bool ok = false;
        // The C locale reads a decimal point whatever the user's locale: " 12.5 " gives 12.5,
        // while "abc" becomes NaN so that it is refused and not taken for a null.
        const double v = QLocale::c().toDouble(t, &ok);
        return ok ? v : std::numeric_limits<double>::quiet_NaN();
    }
    default: return std::nullopt;   // dates, blobs: not numbers
    }
}

QString textoDoNumero(double v)
{
    // Fifteen significant digits hide the binary noise of a double; the Brazilian locale writes
    // 10.5 as "10,5".
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'g', 15);
}

// The refusal of a value for a column of that NUMBER (or none).
std::optional<NumberRefusal> refusalFor(const std::optional<NumberColumn>& coluna, const QVariant& value, NumberSign sign)
{
    if (!coluna)
        return std::nullopt;
    const std::optional<double> lido = numeroDoValor(value);
    if (!lido)
        return std::nullopt;
    const double v = *lido;
    // This test has to come first: a NaN compares false with everything, so it would pass the sign
    // and width tests below.
    if (!std::isfinite(v))
        return NumberRefusal{NumberRefusal::NotANumber, v, 0};
    if (sign != NumberSign::Any && v < 0)
        return NumberRefusal{NumberRefusal::Negative, v, 0};
    if (sign == NumberSign::Positive && v == 0)
        return NumberRefusal{NumberRefusal::NotPositive, v, 0};
    if (coluna->integer) {
        // Integer columns are held to the 32-bit range, up to 2147483647. The refusal reports 9
        // digits because only some ten-digit numbers fit.
        if (std::abs(v) > double(std::numeric_limits<qint32>::max()))
            return NumberRefusal{NumberRefusal::TooWide, v, 9};
        return std::nullopt;
    }
    if (coluna->precision <= 0)
        return std::nullopt;
    // The value as the column keeps it, brought to its scale: it must fit its digits before the comma.
    const int inteiros = coluna->precision - coluna->scale;
    // The half unit of the last decimal place accounts for rounding. For precision 5 and scale 2,
    // inteiros is 3 and limite is 1000 - 0.005 = 999.995: 999.99 passes, while 999.996 would round
    // to 1000.00 and is refused.
    const double limite = std::pow(10.0, inteiros) - 0.5 * std::pow(10.0, -coluna->scale);
    if (std::abs(v) >= limite)
        return NumberRefusal{NumberRefusal::TooWide, v, inteiros};
    return std::nullopt;
}

} // namespace

std::optional<NumberRefusal> numberRefusal(const QString& table, const QString& column, const QVariant& value, NumberSign sign)
{
    return refusalFor(Catalog::shared().columnNumber(table, column), value, sign);
}

QString numberRefusalMessage(const NumberRefusal& r, const QString& caption, const QString& where)
{
    // Both texts go into one arg call, so a "%2" inside the caption is not taken for a
    // placeholder. For the same reason the calls below apply arg to their own literal and not to
    // campo.
    const QString campo = where.isEmpty() ? QStringLiteral("O campo \"%1\"").arg(caption)
                                          : QStringLiteral("O campo \"%1\" %2").arg(caption, where);
    switch (r.reason) {
    case NumberRefusal::NotANumber: return campo + QStringLiteral(" não tem um número válido. Por favor, verifique!");
    case NumberRefusal::Negative:
        return campo + QStringLiteral(" não aceita valor negativo (%1). Por favor, verifique!").arg(textoDoNumero(r.value));
    case NumberRefusal::NotPositive:
        return campo + QStringLiteral(" deve ser maior que zero (%1). Por favor, verifique!").arg(textoDoNumero(r.value));
    case NumberRefusal::TooWide:
        return campo + QStringLiteral(" aceita no máximo %1 dígitos antes da vírgula e o valor informado é %2. Por favor, verifique!")
                           .arg(r.integerDigits)
                           .arg(textoDoNumero(r.value));
    }
    return campo;
}

std::optional<StatementNumberRefusal> numberOutsideColumns(Query& statement, const std::function<NumberSign(const ColumnParam&)>& sign)
{
    // the statements are few and run again and again: read each once, with its columns' numbers (the
    // catalogue is the schema's, made once)
    struct Column {
        ColumnParam written;
        std::optional<NumberColumn> number;
    };
    static QHash<QString, std::vector<Column>> lidos;
    const QString text = statement.sqlText();
    auto it = lidos.find(text);
    if (it == lidos.end()) {
        std::vector<Column> columns;
        for (ColumnParam& c : columnsWrittenFromParams(text)) {
            // The column's number is looked up before c is moved into the list, since the move may
            // leave its names empty.
            std::optional<NumberColumn> number = Catalog::shared().columnNumber(c.table, c.column);
            columns.push_back({std::move(c), number});
        }
        it = lidos.insert(text, std::move(columns));
    }
    for (const Column& c : *it) {
        // Columns that are not numbers stay in the list without a definition and are passed over
        // here.
        if (!c.number)
            continue;
        const Param* p = statement.findParam(c.written.param);
        if (!p)
            continue;
        // Without a sign function any sign is accepted; calling an empty std::function would
        // throw. The first refusal ends the search, so later parameters are not looked at.
        if (auto r = refusalFor(c.number, p->value(), sign ? sign(c.written) : NumberSign::Any))
            return StatementNumberRefusal{c.written, *r};
    }
    return std::nullopt;
}

} // namespace kavro::db
