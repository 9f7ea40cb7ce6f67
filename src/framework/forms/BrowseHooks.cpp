/*
 * Connects the browse forms to the filter dialogs and listings through one replaceable global
 * pointer. Forms call browseHooks(), which returns the installed hooks or a shared default object.
 * The default filters copy the form's state into a new dialog, run it and copy the outcome back.
 */
#include "framework/forms/BrowseHooks.h"

#include "framework/filter/C_FiltroGlobal.h"
#include "framework/filter/C_FiltroGlobal2.h"
#include "framework/report/ImprimeListagem.h"

namespace kavro::framework {
namespace {

// Not owned; null means the defaults are in force.
BrowseHooks* g_hooks = nullptr;

} // namespace

BrowseHooks::~BrowseHooks() = default;

RespostaFiltroGlobal DefaultBrowseHooks::filtroGlobal(const PedidoFiltroGlobal& pedido)
{
    // The dialog gets all its state before Filtro runs, and the answer is read only afterwards.
    // pedido.tabela is dereferenced, so it must not be null.
    FormPtr<TF_FiltroGlobal> filtro(makeForm<TF_FiltroGlobal>(pedido.owner));
    filtro->SQL_MAINTABLE = pedido.sqlInicial;
    filtro->CONDICAO_EXTRA = pedido.condicaoExtra;
    filtro->TitulosDaLista = pedido.titulos;
    filtro->setCriterio(pedido.criterio);
    filtro->setOrdemCommaText(pedido.ordem);
    RespostaFiltroGlobal resposta;
    resposta.sql = filtro->Filtro(*pedido.tabela, pedido.oculto);
    resposta.parametros = filtro->ParametersValues;
    resposta.criterio = filtro->criterio();
    resposta.ordem = filtro->ordemCommaText();
    return resposta;
}

bool DefaultBrowseHooks::filtroGlobal2(QWidget* owner, db::Query& mainTable, ListaCriterios& criterios)
{
    FormPtr<TF_FiltroGlobal2> filtro(makeForm<TF_FiltroGlobal2>(owner));
    filtro->setCriterios(criterios);
    filtro->Filtro(mainTable);
    // On cancel the caller's criteria rows are left as they were.
    if (!filtro->OK)
        return false;
    criterios = filtro->criterios();
    return true;
}

void DefaultBrowseHooks::imprimeListagem(QTableView* grid, VistaGrade /*vista*/, const QString& caption)
{
    // The qualifier is needed: inside the class the plain name finds this method, not the free
    // function.
    framework::imprimeListagem(grid, caption);
}

void DefaultBrowseHooks::imprimeListagem5(QTableView* grid, VistaGrade /*vista*/, const QString& caption)
{
    framework::imprimeListagem5(grid, caption);
}

BrowseHooks& browseHooks()
{
    // Built on the first call and shared by later ones.
    static DefaultBrowseHooks defaults;
    return g_hooks ? *g_hooks : defaults;
}

void setBrowseHooks(BrowseHooks* hooks) { g_hooks = hooks; }

// previous_ takes the old pointer before the body replaces it. Nested scopes must therefore end in
// reverse order, or an outdated pointer is put back.
ScopedBrowseHooks::ScopedBrowseHooks(BrowseHooks& hooks) : previous_(g_hooks) { g_hooks = &hooks; }

ScopedBrowseHooks::~ScopedBrowseHooks() { g_hooks = previous_; }

void imprimeListaDoForm(QTableView* Grid, QTableView* cxGridTV, QTableView* cxGridBandTV,
                        const std::function<void(QTableView*, VistaGrade)>& imprime)
{
    // The first list set wins: a form with both Grid and cxGridTV prints Grid.
    if (Grid)
        imprime(Grid, VistaGrade::GradeDB);
    else if (cxGridTV)
        imprime(cxGridTV, VistaGrade::Tabela);
    else if (cxGridBandTV)
        imprime(cxGridBandTV, VistaGrade::Bandas);
}

} // namespace kavro::framework
