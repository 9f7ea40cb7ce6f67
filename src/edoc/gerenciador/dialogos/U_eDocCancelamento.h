#pragma once
// TF_eDocCancelamento ("Cancelamento"): the service manager's cancellation dialog. It is the native
// dialog (TF_eDocNFeCancelamento) bound to the service manager shown (F_eDoc, through
// IGerenciadorCancelamento): its selection, its sales parameters and its romaneio tab; the reasons
// apply whenever that tab is shown, active or not.
// "&OK" and "&Sair" answer F_eDoc's dadosCancelamento; closing it by the window leaves the manager's
// data as they were.
#include "edoc/gerenciador/dialogos/IGerenciadorCancelamento.h"
#include "edoc/gerenciador/dialogos/U_eDocNFeCancelamento.h"

#include <functional>
#include <memory>

namespace kavro::edoc {

// The service manager shown (F_eDoc), or null when none is; the service manager installs it when made.
using GerenciadorCancelamentoAberto = std::function<std::unique_ptr<IGerenciadorCancelamento>()>;
void instalaGerenciadorCancelamento(GerenciadorCancelamentoAberto gerenciador);

class TF_eDocCancelamento : public TF_eDocNFeCancelamento {
    Q_OBJECT

public:
    // AOwner: the manager. The service manager must be shown (F_eDoc set) when the dialog is made.
    explicit TF_eDocCancelamento(QWidget* AOwner);

    void SpeedButton3Click() override;   // "&Sair"

protected:
    bool notaFaturamento() const override;

private:
    TF_eDocCancelamento(QWidget* AOwner, std::unique_ptr<IGerenciadorCancelamento> gerenciador);
    void responde(int reimprime, bool cancelamento_nota);
    std::unique_ptr<IGerenciadorCancelamento> gerenciador_;
};

} // namespace kavro::edoc
