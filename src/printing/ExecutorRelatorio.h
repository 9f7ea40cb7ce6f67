#pragma once
// The run of a stored definition (a document model of type "R"): the definition over the model's
// data sources, shown in the report preview or printed after the print dialog. A definition that
// does not load gives its message and prints nothing.
#include "printing/IRelatoriosArmazenados.h"

namespace kavro::report {
struct Document;
}

namespace kavro::printing {

class ExecutorRelatorio : public IExecutorRelatorio {
public:
    void Visualiza(const DefinicaoArmazenada& definicao, const report::NamedSources& dados) override;
    void Imprime(const DefinicaoArmazenada& definicao, const report::NamedSources& dados) override;
};

// The pages of a definition over its sources; kavro::Error when it does not load. A definition
// without a title takes the stored name as the document's title.
report::Document documentoDefinicao(const DefinicaoArmazenada& definicao, const report::NamedSources& dados);

} // namespace kavro::printing
