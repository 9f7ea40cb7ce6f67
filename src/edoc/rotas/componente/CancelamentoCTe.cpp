/*
 * Runs CT-e cancellations by building a FluxoCTe over the road in the context, or over a temporary
 * component road when none is given, and handing it to the requested operation.
 */
#include "edoc/rotas/componente/CancelamentoCTe.h"

#include "edoc/motor/fluxos/FluxoCTe.h"
#include "edoc/rotas/componente/EnvioCTe.h"

namespace kavro::edoc {

CancelamentoCTe::CancelamentoCTe(ContextoCancelamentoCTe contexto) : c_(std::move(contexto)) {}

// The flow, and the component when one is made here, live only until corpo returns, so corpo must
// not keep a reference to either.
template <class F>
void CancelamentoCTe::comFluxo(F&& corpo)
{
    PassosFluxoCTe p;
    p.log = c_.log;
    if (c_.rota) {
        FluxoCTe fluxo(*c_.rota, std::move(p));
        corpo(fluxo);
        return;
    }
    ContextoEnvioCTe contexto;
    contexto.spdCTe = c_.spdCTe;
    contexto.log = c_.log;
    EnvioCTe componente(std::move(contexto));
    FluxoCTe fluxo(componente, std::move(p));
    corpo(fluxo);
}

void CancelamentoCTe::cancelarCTeSelecionados(db::Query& selecao)
{
    comFluxo([&](FluxoCTe& fluxo) { fluxo.cancelarSelecao(selecao, c_.dados, c_.mostrarDialogo, c_.reselecionar); });
}

void CancelamentoCTe::cancelarCTe(double id_cte)
{
    // Without dialog data an empty local object is passed, since cancelar is given a reference in
    // either case.
    DadosCancelamentoNFe semDialogo;
    DadosCancelamentoNFe& dados = c_.dados ? *c_.dados : semDialogo;
    comFluxo([&](FluxoCTe& fluxo) { fluxo.cancelar(id_cte, dados); });
}

} // namespace kavro::edoc
