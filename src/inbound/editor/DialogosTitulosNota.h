#pragma once
// The advance and compensation dialogs of the invoice as the title rules see them
// (inbound/financeiro/EditorTitulosPagar.h), each made through its factory when the rule asks for it.
#include "framework/widgets/FormFactory.h"
#include "inbound/editor/ISubDialogosNota.h"
#include "inbound/financeiro/EditorTitulosPagar.h"

#include <memory>

namespace kavro::inbound {

class DialogoAdiantamentosNota final : public IDialogoListaTitulos {
public:
    DialogoAdiantamentosNota() : form_(framework::FormFactory<INota_Entrada_Detalhe_Titulo_Adiantamento>::create()) {}
    db::Query& lista() override { return form_->Q_Titulo_Adiantamento(); }
    void mostra() override { form_->ShowModal(); }

private:
    std::unique_ptr<INota_Entrada_Detalhe_Titulo_Adiantamento> form_;
};

class DialogoCompensacaoNota final : public IDialogoCompensacaoTitulos {
public:
    explicit DialogoCompensacaoNota(double sequencialNota)
        : form_(framework::FormFactory<INota_Entrada_Detalhe_Titulos_Compensacao>::create())
    {
        form_->vSequencialNotaEntrada = sequencialNota;
    }
    db::Query& lista() override { return form_->Q_Titulo_Compensacao(); }
    void mostra() override { form_->ShowModal(); }
    bool inseriuCompensacao() const override { return form_->InseriuCompensacao; }

private:
    std::unique_ptr<INota_Entrada_Detalhe_Titulos_Compensacao> form_;
};

} // namespace kavro::inbound
