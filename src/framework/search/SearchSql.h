#pragma once
// The SQL of the search dialogs: the wrapped SELECT with its markers, the filter line with the
// bound parameter ValorPesquisa, the order line, and the title sort of the first search dialog.
#include "platform/db/Backend.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace kavro::framework {

// Whether a search dialog shows its search panel.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

// The radio buttons "&Maiúsculas", "Mi&núsculas" and "&Idêntico".
enum class CaseMode { Upper, Lower, Exact };

// The operator lists, in the order of the dialogs' combo boxes.
const QStringList& operadoresPesquisaGlobal2();   // "Contendo", "Iniciado", "Finalizado", "=", ...
const QStringList& operadoresPesquisaGlobal5();   // "Iniciado", "Finalizado", "Contendo", "=", ...
bool isLikeOperator(const QString& operador);

// The name of the bound parameter of a search.
QString searchParameterName();

// The predicate of the filter line for an operator, and the value its parameter takes:
// "Contendo" LIKE with "%" before and after the value, "Iniciado" with "%" after, "Finalizado"
// with "%" before; any other operator compares with the value unchanged.
struct TPredicado {
    QString texto;
    QString valor;
};
TPredicado Predicado(const QString& operador, const QString& valor);

// The filter line of a search over one column of the query ("WHERE " + column expression + " " +
// predicate) and the value bound to ValorPesquisa. Over a text column the radio buttons choose the
// case; over a number or date column a comparison binds the typed value (kavro::Error when it does
// not convert) and LIKE compares the text the user reads.
struct SearchFilter {
    QString line;
    QVariant value;
    db::FieldType type = db::FieldType::String;
};
SearchFilter buildSearchFilter(const QString& fieldName, db::FieldType fieldType, const QString& operador,
                               const QString& text, CaseMode mode);

// The wrapped SELECT of TF_PesquisaGlobal2 and TF_PesquisaGlobal5, one item a line:
// "SELECT * FROM (", the caller's lines, ") X", the WHERE marker, the ORDER BY marker and, for an
// order field, "ORDER BY " + the trimmed field in double quotes.
QStringList wrapSearchSql(const QString& select, const QString& orderField = {});
// The wrapped SELECT of the multi-select dialog: "SELECT T.*  FROM (", the caller's lines,
// ") T ", the WHERE marker and the ORDER BY marker.
QStringList wrapReportSearchSql(const QString& select);

// Replaces the filter part (from the last WHERE marker up to the last ORDER BY marker) by the
// marker and the filter line.
void replaceSearchFilter(QStringList& lines, const QString& filterLine);
// Replaces the sort part (from the last ORDER BY marker to the end) by the marker and
// "ORDER BY " + the quoted field.
void replaceSearchOrder(QStringList& lines, const QString& fieldName);

// The first search dialog's pattern for its parameter WordSearch: the search text in upper case,
// trimmed, inside "%" ("Conteúdo"), followed by "%" ("Iniciado por") or preceded by it
// ("Finalizado por").
enum class WordSearchMode { Contains, StartsWith, EndsWith };
QString wordSearchPattern(const QString& text, WordSearchMode mode);

// The text of a query sorted by a grid's title click (ordenaGridPesquisa): the text is cut at its
// first "where" and "order by", the filter kept, and " order by " + quoted field + the direction
// appended; a second click on the same title reverses the direction.
QString sortedSearchText(const QString& text, const QString& fieldName);

} // namespace kavro::framework
