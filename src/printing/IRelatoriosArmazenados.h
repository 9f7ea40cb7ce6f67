#pragma once
// Stored report definitions: the designer of an invoice print layout, the run of a document
// model of type "R" and the print of an invoice through its layout. Both read their data from named report sources (the "RBpp_..." names a
// definition refers to). The plug-in registers the implementations through framework::FormFactory
// (registraImpressaoDocumentos); without one the forms say that the feature is not available.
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

// An invoice printed through a stored invoice layout, found by its description (the layout an
// invoice category names): what the fiscal-document managers call. A layout that does not load or
// an invoice that is not there gives its message and prints nothing (false).
class IImpressaoLayoutNota {
public:
    static constexpr const char* nomeFormulario = "TF_LayoutNotaFiscal";
    virtual ~IImpressaoLayoutNota();
    virtual bool Visualiza(const QString& layout, double sequencialNota) = 0;
    // On the current printer, on its paper form (the "Custom" form the managers define first).
    virtual bool Imprime(const QString& layout, double sequencialNota) = 0;
    virtual bool GravaPdf(const QString& layout, double sequencialNota, const QString& arquivo) = 0;
};

} // namespace kavro::printing
