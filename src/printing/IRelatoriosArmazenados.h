#pragma once
// Stored report definitions: the designer of an invoice print layout and the run of a document
// model of type "R". Both read their data from named report sources (the "RBpp_..." names a
// definition refers to). Until an implementation is registered through framework::FormFactory the
// forms say that the feature is not available and print nothing.
#include "platform/report/NamedSources.h"

#include <QString>
#include <functional>

namespace kavro::printing {

// A stored definition: its name (the layout's or model's description) and text, and how a changed
// text is written back to its row.
struct DefinicaoArmazenada {
    QString nome;
    QString conteudo;                                  // empty: a new definition
    std::function<void(const QString& conteudo)> grava;
};

// The designer: shows the definition over the data, saves through `grava` when the user asks.
class IDesignerRelatorio {
public:
    static constexpr const char* nomeFormulario = "RB_Designer";
    virtual ~IDesignerRelatorio();
    virtual void Executa(DefinicaoArmazenada& definicao, const report::NamedSources& dados) = 0;
};

// The run of a stored definition: preview on the screen or print.
class IExecutorRelatorio {
public:
    static constexpr const char* nomeFormulario = "TF_Preview";
    virtual ~IExecutorRelatorio();
    virtual void Visualiza(const DefinicaoArmazenada& definicao, const report::NamedSources& dados) = 0;
    virtual void Imprime(const DefinicaoArmazenada& definicao, const report::NamedSources& dados) = 0;
};

} // namespace kavro::printing
