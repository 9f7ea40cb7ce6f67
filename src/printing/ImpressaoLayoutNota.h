#pragma once
// An invoice printed through a stored layout (KAVRO_FIS.LAYOUT_NOTA_FISCAL), the entry the
// fiscal-document managers call: the layout's definition over the invoice and its items gives the
// pages, shown in the preview, sent to a printer or written as PDF.
//
// The data: "RBpp_NotaFiscal" (the invoice) and "RBpp_ItemNota" (its items, each with the invoice's
// fields as "RBpp_NotaFiscal.<field>"), both opened with the invoice key in every parameter of the
// invoice-print queries (ConsultasImpressaoNotaFiscal.h). Items are linked to their invoice by the
// items query's first parameter, a field of both.
#include "platform/report/Document.h"
#include "platform/report/NamedSources.h"

#include <QByteArray>
#include <QString>
#include <memory>

class QPrinter;

namespace kavro::db {
class Query;
}

namespace kavro::printing {

class DadosImpressaoNota {
public:
    explicit DadosImpressaoNota(double sequencialNota);
    ~DadosImpressaoNota();
    DadosImpressaoNota(const DadosImpressaoNota&) = delete;
    DadosImpressaoNota& operator=(const DadosImpressaoNota&) = delete;

    const report::NamedSources& fontes() const { return fontes_; }
    bool notaEncontrada() const;

private:
    std::unique_ptr<db::Query> nota_;
    std::unique_ptr<db::Query> itens_;
    report::NamedSources fontes_;
};

// The definition of the layout of a description; kavro::Error when there is no such layout or it has
// no definition yet.
QByteArray definicaoLayoutNota(const QString& descricao);

// The pages of an invoice in a definition. kavro::Error when the definition does not load (its
// message names the place) or the invoice does not exist.
report::Document documentoLayoutNota(const QByteArray& definicao, double sequencialNota);

// The pages on the printer's paper: when the current printer settings hold a paper form (the
// managers' "Custom" 18 x 18 cm), every page takes it.
report::Document noPapelDaImpressora(report::Document documento);

enum class DestinoLayoutNota { Visualizacao, Impressora, Pdf };

// Prints the invoice through the layout of `descricao`. Impressora: the current printer, its paper
// form; Pdf: the file `arquivoPdf`. A layout that does not load or an invoice that is not there
// gives its message (error) and prints nothing; false then.
bool imprimeLayoutNota(const QString& descricao, double sequencialNota, DestinoLayoutNota destino,
                       const QString& arquivoPdf = {});
// The same on a printer of the caller's (a PDF printer in tests).
bool imprimeLayoutNota(const QString& descricao, double sequencialNota, QPrinter& impressora);

} // namespace kavro::printing
