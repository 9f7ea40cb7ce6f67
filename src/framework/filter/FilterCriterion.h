#pragma once
// The selection criterion of the first-generation filter (TF_FiltroGlobal) and the SQL it makes.
//
// The criterion is what the operator buttons write, and the user may edit it by hand within the
// same grammar; it is accepted only when it reads as such, and the SQL condition is written anew
// from what was read: column names from the list's own columns, the operators, and parameters.
//
//   criterion  := term { OR term }
//   term       := factor { AND factor }
//   factor     := "(" criterion ")" | predicate          (at most 100 parentheses deep)
//   predicate  := column ( "=" | "<>" | "<" | "<=" | ">" | ">=" ) value
//               | column LIKE value
//               | column BETWEEN value AND value
//   column     := the name of a column of the list, between double quotes or plain
//   value      := ":" a parameter of the list | 'text' | [ "-" | "+" ] number
//
// A text or number typed in the criterion becomes a new bound parameter, typed by its column.
#include "framework/filter/BrowseSqlConvention.h"
#include "platform/core/Exceptions.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kavro::framework {

// One parameter of the filtered query: value, name and type (the rows of ParametersValues).
struct ParametroFiltro {
    QVariant value;
    QString name;
    db::FieldType type = db::FieldType::Unknown;
};
using ListaParametros = QList<ParametroFiltro>;

ParametroFiltro* findParameter(ListaParametros& params, const QString& name);
const ParametroFiltro* findParameter(const ListaParametros& params, const QString& name);

// A criterion that does not read, or a value that does not convert; the message says what.
class CriterioInvalido : public Error {
public:
    using Error::Error;
};

// "pFiltro" + the first number used neither by a parameter of the list nor in the criterion text.
QString nextFilterParameterName(const ListaParametros& params, const QString& criterion,
                                const QString& prefix = QStringLiteral("pFiltro"));

// The SQL condition of a criterion (empty for a blank one). Texts and numbers typed in the
// criterion are added to `params` as new parameters. Throws CriterioInvalido.
QString compileCriterion(const QString& criterion, const QList<ColunaLista>& columns, ListaParametros& params);

// The criterion C and the extra condition E joined: "(C) AND (E)", "(C)", "(E)" or empty.
QString joinConditions(const QString& criterion, const QString& extra);

// A sort entry: a column name, plain or between double quotes, optionally followed by " desc".
struct SortEntry {
    QString column;
    bool descending = false;
};
SortEntry parseSortEntry(const QString& entry);
// The entry as the sort list shows it: the name, followed by " desc" when descending.
QString sortEntryText(const SortEntry& entry);

// "/* Clausula ORDER BY */ order by " + the entries (quoted columns, " desc" where descending);
// empty without entries. Throws CriterioInvalido for a column that is not in the list.
QString sortClause(const QStringList& entries, const QList<ColunaLista>& columns);

// The filtered SELECT: "SELECT * FROM ( " + base + ") X", " where " + condition when there is
// one, then the sort text. The test form adds " and 1 = 0" (" where 1 = 0" without a condition).
// The base always ends with a line break, so that a line comment at its end stays a comment.
QString filteredCommand(const QString& baseSql, const QString& condition, const QString& sort, bool test);

} // namespace kavro::framework
