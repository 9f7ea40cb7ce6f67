#pragma once
// What the browse forms call to filter their list.
//
// First generation (TF_EntryGrid2): the form keeps a TEstadoFiltro; B_FiltroClick calls
// filtraLista, AplicaFiltro(Condicao) calls aplicaFiltro. Both build the new SQL on
// SQL_INICIAL_Filtro (which the form takes at FormShow), bind the parameters it holds and re-open
// the query; they answer whether the list changed. A cancelled or refused filter leaves the
// query, its parameters and the stored criterion as they were.
//
// Second generation (TF_EntryGrid5): the form keeps the criteria rows; B_FiltroClick calls
// filtraListaCriterios.
//
// `colunas` are the grid's columns (names, titles, types); empty takes the query's fields.
#include "framework/BrowseSqlConvention.h"
#include "framework/FilterCriteriaRows.h"

#include <QList>
#include <QString>

class QWidget;

namespace kavro::db {
class Query;
}

namespace kavro::framework {

// The filter state of a first-generation browse form.
struct TEstadoFiltro {
    QString SQL_INICIAL_Filtro;        // the list's SQL when the form was shown
    QString ULTIMO_CRITERIO_Filtro;    // the last criterion accepted
    QString ULTIMO_ORDER_BY_Filtro;    // the last sort list (comma text; " desc" for descending)
    QString ULTIMA_CONDICAO_EXTRA;     // the extra condition last applied by aplicaFiltro
};

// The columns of an open query.
QList<ColunaLista> colunasDaConsulta(const db::Query& query);

// B_FiltroClick: shows TF_FiltroGlobal over the list.
bool filtraLista(db::Query& mainTableFiltro, TEstadoFiltro& estado, const QList<ColunaLista>& colunas = {},
                 QWidget* parent = nullptr);

// AplicaFiltro: the stored criterion and sort with `condicao` as the extra condition, without the
// dialog. The condition is the program's own SQL text. A refused filter shows its message and
// aborts silently.
bool aplicaFiltro(db::Query& mainTableFiltro, TEstadoFiltro& estado, const QString& condicao,
                  const QList<ColunaLista>& colunas = {});

// TF_EntryGrid5.B_FiltroClick: shows TF_FiltroGlobal2 with the kept rows; when it filtered, its
// rows replace the kept ones.
bool filtraListaCriterios(db::Query& mainTable, ListaCriterios& criteriosGuardados,
                          const QList<ColunaLista>& colunas = {}, QWidget* parent = nullptr);

} // namespace kavro::framework
