/*
 * Builds and edits the SQL text of the search dialogs, working on strings and line lists without
 * touching a query. A SELECT is wrapped as a derived table, so that a filter or an order names its
 * result columns, and two marker lines divide what follows into a filter part and a sort part. The
 * replace functions find those markers again, which lets a new search or sort take the place of
 * the last one. The typed value travels in a bound parameter; field names are quoted and operators
 * checked before they enter the text.
 */
#include "framework/search/SearchSql.h"

#include "framework/filter/BrowseSqlConvention.h"
#include "framework/filter/FilterValues.h"
#include "platform/core/Exceptions.h"

namespace kavro::framework {

const QStringList& operadoresPesquisaGlobal2()
{
    static const QStringList ops{QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
                                 QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="),
                                 QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
    return ops;
}

const QStringList& operadoresPesquisaGlobal5()
{
    static const QStringList ops{QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
                                 QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="),
                                 QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
    return ops;
}

bool isLikeOperator(const QString& operador)
{
    // The match is exact, case included: "contendo" is not a LIKE operator here, and Predicado
    // refuses it.
    return operador == QLatin1String("Contendo") || operador == QLatin1String("Iniciado")
           || operador == QLatin1String("Finalizado");
}

QString searchParameterName() { return QStringLiteral("ValorPesquisa"); }

TPredicado Predicado(const QString& operador, const QString& valor)
{
    // The text carries only the parameter's name. "Contendo" with "ana" gives "LIKE
    // :ValorPesquisa" and the value "%ana%"; ">=" with "10" gives ">= :ValorPesquisa" and "10".
    const QString param = QLatin1Char(':') + searchParameterName();
    if (operador == QLatin1String("Contendo"))
        return {QStringLiteral("LIKE ") + param, QLatin1Char('%') + valor + QLatin1Char('%')};
    if (operador == QLatin1String("Iniciado"))
        return {QStringLiteral("LIKE ") + param, valor + QLatin1Char('%')};
    if (operador == QLatin1String("Finalizado"))
        return {QStringLiteral("LIKE ") + param, QLatin1Char('%') + valor};
    // the operator comes from the dialog's own list; anything else is refused rather than written
    static const QStringList comparisons{QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="),
                                         QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
    if (!comparisons.contains(operador))
        throw Error(QStringLiteral("Operador de pesquisa inválido: %1").arg(operador));
    return {operador + QLatin1Char(' ') + param, valor};
}

SearchFilter buildSearchFilter(const QString& fieldName, db::FieldType fieldType, const QString& operador,
                               const QString& text, CaseMode mode)
{
    const QString column = quotedIdentifier(fieldName);
    const QString value = text.trimmed();
    SearchFilter f;
    if (isTextType(fieldType)) {
        QString expression = column;
        QString v = value;
        // Column and value must be folded the same way, or rows would be missed by their stored
        // case. With Upper, "Iniciado" and " ana " over Nome, the line is WHERE Upper("Nome") LIKE
        // :ValorPesquisa and the value is "ANA%".
        if (mode == CaseMode::Upper) {
            expression = QStringLiteral("Upper(") + column + QLatin1Char(')');
            v = v.toUpper();
        } else if (mode == CaseMode::Lower) {
            expression = QStringLiteral("Lower(") + column + QLatin1Char(')');
            v = v.toLower();
        }
        const TPredicado p = Predicado(operador, v);
        f.line = QStringLiteral("WHERE ") + expression + QLatin1Char(' ') + p.texto;
        // Only a comparison with an empty text gets here with an empty value, and it binds a null;
        // a LIKE value holds at least one "%".
        f.value = p.valor.isEmpty() ? QVariant() : QVariant(p.valor);
        f.type = db::FieldType::String;
        return f;
    }
    // A pattern such as "%10%" is no number or date, so the column is turned into text and the
    // parameter is bound as a string. The case mode plays no part outside text columns.
    if (isLikeOperator(operador)) {
        const TPredicado p = Predicado(operador, value);
        f.line = QStringLiteral("WHERE ") + textExpression(column, fieldType) + QLatin1Char(' ') + p.texto;
        f.value = p.valor;
        f.type = db::FieldType::String;
        return f;
    }
    // Only the predicate's text is used here; the bound value is converted separately, so that the
    // column is compared in its own type.
    const TPredicado p = Predicado(operador, value);
    f.line = QStringLiteral("WHERE ") + column + QLatin1Char(' ') + p.texto;
    f.value = comparisonValue(value, fieldType);
    f.type = comparisonType(fieldType);
    return f;
}

QStringList wrapSearchSql(const QString& select, const QString& orderField)
{
    QStringList lines;
    lines << QStringLiteral("SELECT * FROM (");
    lines << splitSqlLines(select);
    lines << QStringLiteral(") X");
    lines << whereMarker();
    lines << orderByMarker();
    // Without an order field the ORDER BY marker ends the text, so a later sort still finds its
    // place.
    if (!orderField.trimmed().isEmpty())
        lines << QStringLiteral("ORDER BY ") + quotedIdentifier(orderField.trimmed());
    return lines;
}

QStringList wrapReportSearchSql(const QString& select)
{
    QStringList lines;
    lines << QStringLiteral("SELECT T.*  FROM (");
    lines << splitSqlLines(select);
    lines << QStringLiteral(") T ");
    lines << whereMarker();
    lines << orderByMarker();
    return lines;
}

void replaceSearchFilter(QStringList& lines, const QString& filterLine)
{
    // The last markers count because the caller's SELECT comes before them and may hold markers of
    // its own.
    int where = lastLineContaining(lines, whereMarker());
    int order = lastLineContaining(lines, orderByMarker());
    if (where < 0 || order < where) {
        // no filter part of its own yet: it goes right before the sort part
        where = order < 0 ? int(lines.size()) : order;
    } else {
        lines.erase(lines.begin() + where, lines.begin() + order);
    }
    lines.insert(where, whereMarker());
    lines.insert(where + 1, filterLine);
}

void replaceSearchOrder(QStringList& lines, const QString& fieldName)
{
    const int order = lastLineContaining(lines, orderByMarker());
    // Without a marker nothing is cut and the sort part is simply added at the end.
    if (order >= 0)
        lines.erase(lines.begin() + order, lines.end());
    lines << orderByMarker();
    lines << QStringLiteral("ORDER BY ") + quotedIdentifier(fieldName);
}

QString wordSearchPattern(const QString& text, WordSearchMode mode)
{
    // For example, " ana " becomes "ANA%" with StartsWith, "%ANA" with EndsWith and "%ANA%" with
    // Contains.
    const QString t = text.toUpper().trimmed();
    switch (mode) {
    case WordSearchMode::StartsWith: return t + QLatin1Char('%');
    case WordSearchMode::EndsWith: return QLatin1Char('%') + t;
    case WordSearchMode::Contains: break;
    }
    return QLatin1Char('%') + t + QLatin1Char('%');
}

QString sortedSearchText(const QString& text, const QString& fieldName)
{
    QString body = text;
    if (body.endsWith(QLatin1Char('\n')))
        body.chop(1);
    const qsizetype where = body.indexOf(QLatin1String("where"), 0, Qt::CaseInsensitive);
    const qsizetype order = body.indexOf(QLatin1String("order by"), 0, Qt::CaseInsensitive);

    QString base = body;
    if (where >= 0)
        base = body.left(where);
    else if (order >= 0)
        base = body.left(order);

    QString filter;
    if (where >= 0) {
        // Six characters are the five of "where" and the one separator after it; the 9 below is
        // likewise "order by" plus one.
        const qsizetype from = where + 6;   // after "where "
        filter = order > where ? body.mid(from, order - from) : body.mid(from);
    }
    const QString oldOrder = order >= 0 ? body.mid(order + 9) : QString();

    const QString quoted = quotedIdentifier(fieldName);
    QString result = base;
    if (!filter.trimmed().isEmpty())
        result += QStringLiteral(" where ") + filter.trimmed();
    const QString ascending = QStringLiteral(" ASC /* ORDER ASC */");
    // The direction is read back from the text itself. A first click on Nome appends order by
    // "Nome" ASC with its comment; the next click finds exactly that and writes DESC; a third no
    // longer finds it and returns to ASC. Changing the spacing, case or comment of the ascending
    // form breaks this switch.
    const QString direction = body.contains(QStringLiteral(" order by ") + quoted + ascending)
                                  ? QStringLiteral(" DESC /* ORDER DESC */")
                                  : ascending;
    if (oldOrder.trimmed() != quoted)
        result += QStringLiteral(" order by ") + quoted + direction;
    return result;
}

} // namespace kavro::framework
