#pragma once
// The cancellation of the plant's own CT-e without the manager's controls: the walk over the confirmed
// selection and one CT-e's cancellation, both FluxoCTe's over a road (the given one, else the CT-e
// component's).
//
// One CT-e, one unit of work: the CT-e is committed in P first; the package (CANCELAR_CTE with 'C'), the
// event, the cancellation's protocol, reason, user, date, state C and event XML then run in one
// transaction that only an answer 101 or 135 commits, so a failure anywhere leaves the CT-e in P for
// the resolve. A CT-e of a category issued outside the system gets the package's cancellation only,
// committed, and no event.
#include "edoc/motor/IFiscalComponents.h"
#include "edoc/motor/U_KAVRO_Retornos.h"
#include "edoc/motor/fluxos/IRotaCTe.h"
#include "edoc/motor/fluxos/CancelamentoNFe.h"
#include "platform/ui/Progress.h"

#include <QColor>
#include <functional>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

struct ContextoCancelamentoCTe {
    TspdCTe* spdCTe = nullptr;
    // The road that asks; none: the CT-e component's (spdCTe).
    IRotaCTe* rota = nullptr;
    ui::Progress log;
    // Shows the cancellation dialog modally (its justification memo cleared); it answers through `dados`.
    std::function<void()> mostrarDialogo;
    // Marks the selection again once the walk is over (reselecionarCTe).
    std::function<void(db::Query&)> reselecionar;
    DadosCancelamentoNFe* dados = nullptr;
};

class CancelamentoCTe {
public:
    explicit CancelamentoCTe(ContextoCancelamentoCTe contexto);

    // The dialog, then, when confirmed, each CT-e of the selection from its first row (cancelarCTe), then
    // the selection marked again. An exception ends the walk.
    void cancelarCTeSelecionados(db::Query& selecao);
    // One CT-e: its checks, P, the database side and the event in one transaction, the judgement.
    void cancelarCTe(double id_cte);

private:
    template <class F>
    void comFluxo(F&& corpo);

    ContextoCancelamentoCTe c_;
};

} // namespace kavro::edoc
