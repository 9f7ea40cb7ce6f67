#pragma once
// TF_eDocCancelamento ("Cancelamento"): the service manager's cancellation dialog. It is the native
// dialog (TF_eDocNFeCancelamento) bound to the service manager shown (F_eDoc): its selection, its
// sales parameters and its romaneio tab; the reasons apply whenever that tab is shown, active or not.
// "&OK" and "&Sair" answer F_eDoc's dadosCancelamento; closing it by the window leaves the manager's
// data as they were.
#include "edoc/gerenciador/U_eDocNFeCancelamento.h"

namespace kavro::edoc {

class TF_eDoc;

class TF_eDocCancelamento : public TF_eDocNFeCancelamento {
    Q_OBJECT

public:
    // AOwner: the manager. F_eDoc must be shown (set) when the dialog is made.
    explicit TF_eDocCancelamento(QWidget* AOwner);

    void SpeedButton3Click() override;   // "&Sair"

protected:
    bool notaFaturamento() const override;

private:
    void responde(int reimprime, bool cancelamento_nota);
    TF_eDoc* gerenciador_ = nullptr;
};

} // namespace kavro::edoc
