/*
 * Filters a browse list and writes the result into its query. The two first-generation entry
 * points, with the dialog on screen or without it, meet in one routine: it seeds the dialog from
 * the caller's TEstadoFiltro, compares the answer with the query as it stands and, if they differ,
 * stores the new state, replaces the SQL, binds the parameters and re-opens. The second-generation
 * entry point passes the kept criteria rows through its own dialog and takes them back only on OK.
 */
#include "framework/BrowseFilter.h"

#include "framework/C_FiltroGlobal.h"
#include "framework/C_FiltroGlobal2.h"
#include "framework/SearchQuery.h"
#include "platform/db/Query.h"

namespace kavro::framework {
namespace {

// Whether every parameter of the query already holds the value the filter gives it.
bool sameValues(db::Query& query, const ListaParametros& params)
{
    // A query parameter the filter has no value for is skipped, so it never counts as a change; a
    // query without parameters compares equal.
    for (int i = 0; i < query.paramCount(); ++i) {
        const db::Param& p = query.param(i);
        const ParametroFiltro* v = findParameter(params, p.name());
        if (v && (v->value != p.value() || v->type != p.effectiveType()))
            return false;
    }
    return true;
}

bool runFirstGeneration(db::Query& query, TEstadoFiltro& estado, const QList<ColunaLista>& colunas,
                        QWidget* parent, const QString* condicao)
{
    // Noted before Filtro receives the query, so the comparison below is with the text from before
    // the dialog.
    const QString noted = query.sqlText();
    auto dialog = makeOwnedForm<TF_FiltroGlobal>(parent);
    dialog->SQL_MAINTABLE = estado.SQL_INICIAL_Filtro;
    dialog->setCriterio(estado.ULTIMO_CRITERIO_Filtro);
    // A null condicao means the user is filtering: the extra condition applied last stays in
    // force.
    dialog->CONDICAO_EXTRA = condicao ? *condicao : estado.ULTIMA_CONDICAO_EXTRA;
    dialog->setOrdemCommaText(estado.ULTIMO_ORDER_BY_Filtro);
    dialog->Colunas = colunas;

    const QString text = dialog->Filtro(query, condicao != nullptr);
    // The results are copied out because the dialog is destroyed before the query is touched.
    const ListaParametros params = dialog->ParametersValues;
    const QString criterion = dialog->criterio();
    const QString order = dialog->ordemCommaText();
    dialog.reset();

    // the same statement with the same values: nothing changes
    if (text.compare(noted, Qt::CaseInsensitive) == 0 && sameValues(query, params))
        return false;
    estado.ULTIMO_CRITERIO_Filtro = criterion;
    estado.ULTIMO_ORDER_BY_Filtro = order;
    if (condicao)
        estado.ULTIMA_CONDICAO_EXTRA = *condicao;

    WaitCursor wait;
    query.close();
    // The new SQL goes in before the loop, since the parameters to bind are those of the new
    // statement, and they need their values before open.
    query.sql() = splitSqlLines(text);
    for (int i = 0; i < query.paramCount(); ++i) {
        db::Param& p = query.param(i);
        if (const ParametroFiltro* v = findParameter(params, p.name())) {
            p.setDataType(v->type);
            p.setValue(v->value);
        }
    }
    query.open();
    return true;
}

} // namespace

QList<ColunaLista> colunasDaConsulta(const db::Query& query)
{
    QList<ColunaLista> out;
    for (int i = 0; i < query.fieldCount(); ++i) {
        const db::Field& f = query.field(i);
        out << ColunaLista{f.fieldName(), f.caption(), f.dataType()};
    }
    return out;
}

bool filtraLista(db::Query& mainTableFiltro, TEstadoFiltro& estado, const QList<ColunaLista>& colunas, QWidget* parent)
{
    return runFirstGeneration(mainTableFiltro, estado, colunas, parent, nullptr);
}

bool aplicaFiltro(db::Query& mainTableFiltro, TEstadoFiltro& estado, const QString& condicao,
                  const QList<ColunaLista>& colunas)
{
    return runFirstGeneration(mainTableFiltro, estado, colunas, nullptr, &condicao);
}

bool filtraListaCriterios(db::Query& mainTable, ListaCriterios& criteriosGuardados, const QList<ColunaLista>& colunas,
                          QWidget* parent)
{
    auto dialog = makeOwnedForm<TF_FiltroGlobal2>(parent);
    dialog->Colunas = colunas;
    dialog->setCriterios(criteriosGuardados);
    dialog->Filtro(mainTable);
    if (!dialog->OK)
        return false;
    criteriosGuardados = dialog->criterios();
    return true;
}

} // namespace kavro::framework
