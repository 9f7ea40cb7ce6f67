#pragma once
// The payable-title forms as the invoice editor opens them: the browse form on one title (or on a new
// one) and its detail form restricted to the invoice's title.
#include "inbound/financeiro/EditorTitulosPagar.h"
#include "payables/ITitulosPagar.h"

#include <memory>

namespace kavro::inbound {

// The browse form made into F_Titulo_Pagar, its Q_TituloPagar open on the key (1: a new title), the
// user's companies and every situation. F_Titulo_Pagar is cleared when the answer goes.
struct FormularioTitulo {
    std::unique_ptr<payables::ITitulo_Pagar> form;
    FormularioTitulo() = default;
    FormularioTitulo(FormularioTitulo&&) = default;
    FormularioTitulo& operator=(FormularioTitulo&&) = default;
    ~FormularioTitulo();
    payables::ITitulo_Pagar* operator->() const { return form.get(); }
};
// The editor's invoice is handed to the form as its invoice context before the list opens.
FormularioTitulo abreFormularioTitulo(double chave, IEditorTitulosPagar& editor);

// The invoice context of the editor: its invoice's nine columns, flag and InsereDataVencimentoTitulo.
payables::ContextoNotaEntrada contextoNotaEditor(IEditorTitulosPagar& editor);

} // namespace kavro::inbound
