#pragma once
// Sorting a list by a click on a column title: the query's SQL text gets an ORDER BY on the column,
// in the place that the browse-form SQL convention gives the sort (from the ORDER BY marker on), and
// the query is opened again.
//
// First generation (whole text): the text is cut at the first ORDER BY marker, or wrapped once as
// "SELECT * FROM (" + text + ") X" when it has none; a marker line and "ORDER BY " + the quoted
// column (+ direction) follow. The direction written by a title click (" ASC /* ORDER ASC */",
// " DESC /* ORDER DESC */") is read back by the next click on the same column to toggle it.
//
// Second generation (lines): the lines from the last ORDER BY marker line to the end are replaced
// by a marker line and "ORDER BY " + the quoted column (+ " ASC" / " DESC"); a WHERE marker line
// (the place of a later filter) goes before them when the form's rule asks for it.
#include <QString>
#include <QStringList>

#include <functional>

class QObject;

namespace kavro::db {
class DatasetModel;
class Field;
class Query;
} // namespace kavro::db

namespace kavro::framework {

// " ASC /* ORDER ASC */" and " DESC /* ORDER DESC */".
QString direcaoAscendente();
QString direcaoDescendente();

// The direction of the next first-generation click on the column: descending when the text holds
// "ORDER BY " + quoted column + " ASC /* ORDER ASC */", ascending otherwise.
QString proximaDirecaoTitulo(const QString& text, const QString& fieldName);

// The first-generation text sorted by the column, as lines; `direction` is appended to the ORDER BY
// line as it stands (empty: none).
QStringList ordenaTextoPrimeiraGeracao(const QString& text, const QString& fieldName, const QString& direction);

// When a second-generation sort adds the WHERE marker line.
enum class RegraMarcaWhere {
    TextoSemMarcaWhere,   // the text holds no WHERE marker (TF_EntryGrid5)
    PrimeiraOrdenacao,    // the text had no ORDER BY marker line yet (TF_DetailGrid5, TF_Consult_Form5)
};

// The second-generation lines sorted by the column; `direction` ("ASC", "DESC") follows the column
// after a blank (empty: none).
QStringList ordenaLinhasSegundaGeracao(const QStringList& lines, const QString& fieldName, RegraMarcaWhere regra,
                                       const QString& direction = {});

// Gives the query its new lines and opens it, with the hourglass cursor meanwhile. A failing open
// leaves the query closed with its new text.
void aplicaOrdenacao(db::Query& query, const QStringList& lines);

// The column's query sorted by it in second-generation lines, then opened again.
void ordenaSegundaGeracao(db::Field& column, RegraMarcaWhere regra);

// Binds a grid's title clicks to `ordena`, for as long as `form` lives (a click on no field does
// nothing).
void ligaCliqueTituloGrade(QObject* form, db::DatasetModel* model, std::function<void(db::Field&)> ordena);

} // namespace kavro::framework
