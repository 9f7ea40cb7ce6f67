#pragma once
// The roads of a company's emission mode, one per document kind, as the factory of the managers hands
// them to a manager (the components' road or the fiscal-document service's). Each road is made anew
// for each action, over what the manager knows at that moment (its company, its components, its
// service connection); the manager runs the kind's workflow over it.
#include "edoc/motor/fluxos/IPapeisEdoc.h"
#include "edoc/motor/fluxos/IRotaCTe.h"
#include "edoc/motor/fluxos/IRotaMDFe.h"
#include "edoc/motor/fluxos/IRotaNFSe.h"
#include "edoc/motor/fluxos/IRotaNFe.h"
#include "edoc/motor/fluxos/IRotaStatusEdoc.h"

#include <functional>
#include <memory>

namespace kavro::edoc {

struct RotasEdoc {
    // The NF-e's road (its send, consult, resolve); the workflow takes the manager's steps beside it.
    std::function<std::unique_ptr<IRotaNFe>()> nfe;
    // The road an NF-e's cancellation is asked through.
    std::function<std::unique_ptr<IRotaNFe>()> cancelamentoNFe;
    std::function<std::unique_ptr<IRotaCTe>()> cte;
    std::function<std::unique_ptr<IRotaMDFe>()> mdfe;
    std::function<std::unique_ptr<IRotaNFSe>(PassosNFSe passos)> nfse;
    // The mode box's lists and forms, the contingency, the certificate's notice.
    std::function<std::unique_ptr<IRotaStatusEdoc>()> status;
    // The papers of every kind: preview, e-mail again, XML export.
    std::function<std::unique_ptr<IPapeisEdoc>()> papeis;
};

} // namespace kavro::edoc
