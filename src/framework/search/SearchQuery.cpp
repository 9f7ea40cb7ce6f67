/*
 * Runs searches and sorts on a query by rewriting its SQL text. The new text is prepared apart
 * from the query with the helpers of SearchSql; then the query is closed, given the text, bound
 * where there is a parameter, and opened again. The title sort also keeps the previous text, to
 * put it back when the new one fails.
 */
#include "framework/search/SearchQuery.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QApplication>
#include <QCursor>

namespace kavro::framework {

WaitCursor::WaitCursor()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        set_ = true;
    }
}

WaitCursor::~WaitCursor()
{
    // Override cursors stack in Qt, so only an object that pushed one may pop one.
    if (set_)
        QApplication::restoreOverrideCursor();
}

void applySearch(db::Query& query, const QString& fieldName, const QString& operador, const QString& text,
                 CaseMode mode, const QStringList& lastLines)
{
    const db::Field* field = query.findField(fieldName);
    if (!field)
        throw Error(QStringLiteral("Campo '%1' não encontrado").arg(fieldName));
    const SearchFilter filter = buildSearchFilter(field->fieldName(), field->dataType(), operador, text, mode);

    WaitCursor wait;
    QStringList lines = query.sql();
    replaceSearchFilter(lines, filter.line);
    lines << lastLines;
    query.close();
    query.sql() = lines;
    // Bound after the new text is in place, since its filter line names the parameter, and before
    // the open that uses the value.
    db::Param& p = query.paramByName(searchParameterName());
    p.setDataType(filter.type);
    p.setValue(filter.value);
    query.open();
}

void applySearchOrder(db::Query& query, const QString& fieldName)
{
    WaitCursor wait;
    QStringList lines = query.sql();
    replaceSearchOrder(lines, fieldName);
    query.close();
    query.sql() = lines;
    query.open();
}

QVariant columnValue(db::Query& query, int position)
{
    // Positions count from 1 but the message counts from 0: position 0 is reported as -1.
    if (position < 1 || position > query.fieldCount())
        throw Error(QStringLiteral("Índice da lista fora dos limites (%1)").arg(position - 1));
    return query.field(position - 1).value();
}

void ordenaGridPesquisa(db::Query& query, const QString& fieldName)
{
    WaitCursor wait;
    const QStringList previous = query.sql();
    const QString text = sortedSearchText(query.sqlText(), fieldName);
    try {
        query.close();
        query.sql() = QStringList{text};
        query.open();
    } catch (const Abort&) {
        // An Abort passes through with neither the message nor the restoring below.
        throw;
    } catch (const std::exception&) {
        ui::dialogs().error(QStringLiteral("Erro no filtro!"));
        query.close();
        query.sql() = previous;
        query.open();
        throw Abort();
    }
}

} // namespace kavro::framework
