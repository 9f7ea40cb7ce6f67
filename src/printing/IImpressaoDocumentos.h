#pragma once
// What the fiscal-document managers use of document printing, made through framework::FormFactory
// (the plug-in's composition root registers the forms of this folder; tests install fakes):
//   - ILayoutNotaFiscal: the invoice print layouts' list, for the printer's custom paper form;
//   - IImprimeDocumento: a document model printed without its screen (the term of commitment);
//   - IeDocImpressaoDocumentos: the documents of the selected CT-e (contract, declaration, freight
//     letter, fuelling report), shown modally; the manager that opens it prints the freight letter
//     and the fuelling report itself, through IGerenciadorDocumentosCTe.
// And what document printing uses of the managers: their invoice-print queries
// (IConsultasImpressaoNotaFiscal), copied into the data of the layout designer.
#include "platform/db/Backend.h"

#include <QString>
#include <utility>
#include <vector>

class QDialog;
class QObject;

namespace kavro::db {
class Params;
}

namespace kavro::printing {

class ILayoutNotaFiscal {
public:
    static constexpr const char* nomeFormulario = "TF_LayoutNotaFiscal";
    virtual ~ILayoutNotaFiscal();
    // Defines on the current printer a paper form `FormName` (at most 31 characters), `ax` by `ay`
    // centimetres, in place of one of the same name, and makes it the paper of the library's current
    // printer settings; nothing without a printer.
    virtual void SetCustomForm(const QString& FormName, int ax, int ay) = 0;
    // Makes the form the default paper of the current printer (kept in the settings file).
    virtual void SetFormToPrinter(const QString& FormName) = 0;
};

class IImprimeDocumento {
public:
    static constexpr const char* nomeFormulario = "TF_ImprimeDocumento";
    virtual ~IImprimeDocumento();
    // The form's own "&Visualiza" and "&Imprime" buttons, which callers pass as Sender (the documents
    // are merged by the library, never shown while merged, so the sender changes nothing else).
    virtual QObject* botaoVisualiza() = 0;
    virtual QObject* botaoImprime() = 0;
    // Prints (previews) model ID without showing the form: each item of Params gives the value of the
    // parameter control of its name (a list takes the text's lines, separated by CR LF). A model the
    // user may not use, or that does not exist, stops with its warning (the silent abort).
    virtual void ImprimeDocumentoSemTela(double ID, const db::Params& Params, QObject* Sender) = 0;
    virtual void VisualizaDocumentoSemTela(double ID, const db::Params& Params, QObject* Sender) = 0;
};

// The manager that opens the CT-e documents form. p_imprimir: print on the current printer without a
// dialog (true) or preview (false).
class IGerenciadorDocumentosCTe {
public:
    virtual ~IGerenciadorDocumentosCTe() = default;
    virtual void imprimeCartaFrete(bool p_imprimir) = 0;
    virtual void previewAbastecimentoViagem(bool p_imprimir) = 0;
};

class IeDocImpressaoDocumentos {
public:
    static constexpr const char* nomeFormulario = "TF_eDocImpressaoDocumentos";
    virtual ~IeDocImpressaoDocumentos() = default;
    // The CT-e are those the caller listed under IN-list key 16; `gerenciador` prints the freight
    // letters and the fuelling report.
    virtual void setGerenciador(IGerenciadorDocumentosCTe* gerenciador) = 0;
    virtual int ShowModal() = 0;
};

// The SQL text of one of the manager's invoice-print queries with its parameters' names and types,
// by position.
struct ConsultaImpressao {
    QString sql;
    std::vector<std::pair<QString, db::FieldType>> parametros;
};

// The service manager's invoice-print queries (its Q_NotaFiscal and Q_ItemNota).
class IConsultasImpressaoNotaFiscal {
public:
    static constexpr const char* nomeFormulario = "TF_eDoc";
    virtual ~IConsultasImpressaoNotaFiscal();
    virtual ConsultaImpressao Q_NotaFiscal() = 0;
    virtual ConsultaImpressao Q_ItemNota() = 0;
};

} // namespace kavro::printing
