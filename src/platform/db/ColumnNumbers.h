#pragma once
// Numbers checked as values before a write reaches the database: a NaN or an infinity, a number
// wider than its column's NUMBER(p,s) once brought to its scale, or a sign the column does not take.
// SQLite would keep any of them (a NaN as NULL) and PostgreSQL store a NaN or fail the statement
// with its own "numeric field overflow"; both backends refuse them here alike, with the digits of
// the column from the schema files.
#include "platform/db/TextWidths.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace kavro::db {

class Query;

// The sign a column takes.
enum class NumberSign { Any, NotNegative, Positive };

// Why a value does not go into its column.
struct NumberRefusal {
    enum Reason { NotANumber, Negative, NotPositive, TooWide } reason = NotANumber;
    double value = 0;          // the value read (NaN when it is no number)
    int integerDigits = 0;     // TooWide: the digits the column holds before the decimal comma
};

// Whether `value` goes into the number column SCHEMA.TABLE.COLUMN: a null or a column that is not a
// number is never refused; a text is read as a number (one that is not one is refused).
std::optional<NumberRefusal> numberRefusal(const QString& table, const QString& column, const QVariant& value, NumberSign sign);

// The clerk's text of a refusal: the field's caption, then where it is ("do item 2 (material 1001)",
// may be empty): "O campo "Qtde Estoque" do item 2 ... não aceita valor negativo (-10). Por favor, verifique!".
QString numberRefusalMessage(const NumberRefusal& r, const QString& caption, const QString& where);

// The first number parameter of `statement` (an INSERT or UPDATE writing straight from parameters)
// that its column does not take, with the column; nullopt when every one goes in.
struct StatementNumberRefusal {
    ColumnParam column;
    NumberRefusal refusal;
};
std::optional<StatementNumberRefusal> numberOutsideColumns(Query& statement, const std::function<NumberSign(const ColumnParam&)>& sign);

} // namespace kavro::db
