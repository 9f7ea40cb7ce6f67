#pragma once
// What the report designer does with a stored definition, apart from its window: the definition
// loaded into its model, the selection, moves by the keyboard, saving into the definition's row and
// the question when the designer closes with changes.
#include "platform/report/DefinitionEditor.h"
#include "printing/IRelatoriosArmazenados.h"

#include <QString>

namespace kavro::printing {

extern const QString kSalvarAlteracoes;   // "Deseja salvar as alterações?"

class SessaoDesigner {
public:
    // A definition that does not load throws kavro::Error with the layer's message. An empty one starts
    // a new definition over "RBpp_ItemNota" when the data has it, else over the first source.
    SessaoDesigner(DefinicaoArmazenada& definicao, const report::NamedSources& dados);

    report::DefinitionEditor& editor() { return editor_; }
    const report::NamedSources& dados() const { return dados_; }
    DefinicaoArmazenada& definicao() { return definicao_; }

    // The selected element or band (a pointer into the definition; empty: none).
    QString selecao;
    // Arrow keys move the selected element by 0.1 mm, by 1 mm with Shift. False for another key or
    // without a selected element.
    bool teclaMove(int key, Qt::KeyboardModifiers modificadores);

    // Writes the definition into its row (one unit of work of its own) and marks it saved. A
    // definition without a title takes the stored name.
    void salva();
    // Asked when the designer closes: with changes, "Deseja salvar as alterações?" (Yes saves, No
    // leaves the row as it was, Cancel keeps the designer open). True when it may close.
    bool podeFechar();

private:
    DefinicaoArmazenada& definicao_;
    const report::NamedSources& dados_;
    report::DefinitionEditor editor_;
};

} // namespace kavro::printing
