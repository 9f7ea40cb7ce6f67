#pragma once
// The criteria rows of the second-generation filter (TF_FiltroGlobal2) and the lines of SQL they
// make between the browse-form markers.
#include "framework/filter/BrowseSqlConvention.h"
#include "framework/filter/FilterCriterion.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kavro::framework {

// One criteria row: connector ("E", "OU"), column, operator and its one or two values.
struct TCriterioFiltro {
    QString CONECTOR;
    QString CAMPO;
    QString OPERADOR;
    QString VALOR1;
    QString VALOR2;
    bool operator==(const TCriterioFiltro&) const = default;
};
using ListaCriterios = QList<TCriterioFiltro>;

// Widths of the row's texts.
inline constexpr int kTamanhoConector = 2;
inline constexpr int kTamanhoCampo = 30;
inline constexpr int kTamanhoOperador = 15;
inline constexpr int kTamanhoValor = 40;

const QStringList& conectoresCriterio();   // "E", "OU"
const QStringList& operadoresCriterio();   // "CONTENDO", "DENTRO", ... "NULO", sorted

// A new row: connector "E", operator "IGUAL", the default column.
TCriterioFiltro novoCriterio(const QString& campoDefault);
// What a change of operator leaves of the values: "NULO" clears both, anything but "ENTRE" the
// second one.
void ajustaValoresOperador(TCriterioFiltro& row);
bool valor1Editavel(const TCriterioFiltro& row);
bool valor2Editavel(const TCriterioFiltro& row);

// A date typed for a date column that is no date.
class DataInvalida : public Error {
public:
    using Error::Error;
};

// The lines the rows make: none without rows; otherwise the WHERE marker, "WHERE " and one line a
// row (connector, two blanks, quoted column, operator, parameters), with the parameters pCriterio1,
// pCriterio2, ... typed by their columns. Throws CriterioInvalido (unknown column, operator or
// connector; a value that does not convert) and DataInvalida.
struct LinhasCriterio {
    QStringList lines;
    ListaParametros params;
};
LinhasCriterio montaLinhasCriterio(const ListaCriterios& rows, const QList<ColunaLista>& columns);

// A query's lines split by the markers: the sort part (from the last ORDER BY marker to the end)
// and the rest without its filter part (from the last WHERE marker on).
struct PartesSql {
    QStringList body;
    QStringList sortPart;
};
PartesSql separaPartesSql(const QStringList& lines);

} // namespace kavro::framework
