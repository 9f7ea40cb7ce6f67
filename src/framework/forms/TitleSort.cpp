/*
 * Rewrites a query's text so that it sorts by the grid column whose title was clicked, then
 * reopens it. Both generations rely on a marker line before the ORDER BY: whatever follows the
 * marker is replaced at the next sort, so clauses do not pile up. The first generation wraps
 * unmarked text in a sub-select, while the second works on the list of lines and may add a where
 * marker.
 */
#include "framework/forms/TitleSort.h"

#include "framework/filter/BrowseSqlConvention.h"
#include "framework/search/SearchQuery.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Query.h"
#include "platform/ui/EventGuard.h"

namespace kavro::framework {
namespace {

QString orderLine(const QString& fieldName) { return QStringLiteral("ORDER BY ") + quotedIdentifier(fieldName); }

} // namespace

QString direcaoAscendente() { return QStringLiteral(" ASC /* ORDER ASC */"); }

QString direcaoDescendente() { return QStringLiteral(" DESC /* ORDER DESC */"); }

QString proximaDirecaoTitulo(const QString& text, const QString& fieldName)
{
    // The column has to be sorted ascending already for the answer to be descending; a different
    // column therefore starts ascending.
    return text.contains(orderLine(fieldName) + direcaoAscendente()) ? direcaoDescendente() : direcaoAscendente();
}

QStringList ordenaTextoPrimeiraGeracao(const QString& text, const QString& fieldName, const QString& direction)
{
    QString kept;
    // Text that has the marker was prepared before and is cut there, not wrapped again. Without
    // it, SELECT * FROM T becomes SELECT * FROM (SELECT * FROM T) X, followed by the marker and
    // the order line.
    const qsizetype marker = text.indexOf(orderByMarker());
    if (marker >= 0) {
        kept = text.left(marker);
    } else {
        // a line comment at the end of the text must not swallow the closing of the sub-select
        const QStringList lines = splitSqlLines(text);
        const bool lineComment = !lines.isEmpty() && lines.last().contains(QLatin1String("--"));
        kept = QStringLiteral("SELECT * FROM (") + text + (lineComment ? QStringLiteral("\n) X") : QStringLiteral(") X"));
    }
    QStringList out = splitSqlLines(kept);
    out << orderByMarker() << orderLine(fieldName) + direction;
    return out;
}

QStringList ordenaLinhasSegundaGeracao(const QStringList& lines, const QString& fieldName, RegraMarcaWhere regra,
                                       const QString& direction)
{
    QStringList out = lines;
    const int order = lastLineContaining(out, orderByMarker());
    bool addWhere = false;
    if (regra == RegraMarcaWhere::TextoSemMarcaWhere)
        addWhere = !lines.join(QLatin1Char('\n')).contains(whereMarker());
    else
        addWhere = order < 0;
    if (order >= 0)
        out.erase(out.begin() + order, out.end());
    if (addWhere)
        out << whereMarker();
    out << orderByMarker();
    // The separating space is added here, unlike in the first generation, whose direction texts
    // begin with one.
    out << (direction.isEmpty() ? orderLine(fieldName) : orderLine(fieldName) + QLatin1Char(' ') + direction);
    return out;
}

void aplicaOrdenacao(db::Query& query, const QStringList& lines)
{
    WaitCursor wait;
    query.close();
    query.sql() = lines;
    query.open();
}

void ordenaSegundaGeracao(db::Field& column, RegraMarcaWhere regra)
{
    db::Query& q = column.dataSet();
    // The new lines are complete before aplicaOrdenacao closes the query, so the column's name is
    // read while its dataset is still untouched.
    aplicaOrdenacao(q, ordenaLinhasSegundaGeracao(q.sql(), column.fieldName(), regra));
}

void ligaCliqueTituloGrade(QObject* form, db::DatasetModel* model, std::function<void(db::Field&)> ordena)
{
    if (!model)
        return;
    ui::connectGuarded(model, &db::DatasetModel::titleClicked, form, [model, ordena = std::move(ordena)](int column) {
        // A click on a title with no field behind it is ignored.
        if (db::Field* f = model->fieldAt(column))
            ordena(*f);
    });
}

} // namespace kavro::framework
