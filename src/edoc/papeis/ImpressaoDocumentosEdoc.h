#pragma once
// Export, print and preview of the documents a fiscal-document manager has selected. Authorised
// documents, and those emitted in contingency, get their official print from the fiscal component
// (the DANFE or DANFCE on the printer, or exported as PDF); the others are put under IN-list key 5
// for the manager's own conference copy (RelatorioConferenciaNFe) with its stamp. The inbound NF-e
// and CT-e imported from the distribution service are saved, printed and previewed from their
// stored copy.
//
// Single and merged PDFs go to the library's private temporary folder under names no other file
// holds; files are printed and opened through core::imprimeArquivo and core::abreArquivo.
#include "platform/report/Document.h"
#include "platform/ui/Progress.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

class TspdCTe;
class TspdNFCe;
class TspdNFe;

// IN-list key of the documents for the conference copy.
inline constexpr int kChaveConferenciaEdoc = 5;

extern const QString kNenhumDocumentoImpressao;   // "Nenhum Documento Selecionado para ser Impresso!"

// The merged file of a run: prefix + "ddMMyyyyhhmmss" of the moment + ".pdf".
QString nomeArquivoMescladoEdoc(const QString& prefixo, const QDateTime& momento);
// folder + name when no file has that path, else folder + name with "-2", "-3"... before its extension.
QString caminhoLivreEdoc(const QString& pasta, const QString& nome);
// The files merged, in order, into prefix + the workstation's moment in the temporary folder (a free
// name); the merged file's path.
QString uneDocumentosEdoc(const QStringList& pdfs, const QString& prefixo);
// Sends a file to the default printer; raises when no printer took it.
void imprimeArquivoEdoc(const QString& arquivo);

// The stamp lines of the conference and of the cancelled copy.
QStringList carimboConferenciaEdoc();   // "Documento", "para", "Conferência"
QStringList carimboCanceladoEdoc();     // "Documento", " ", "Cancelado"

// The message after a print run: the refused numbers (joined by ", ") and whether anything printed.
// "impressos" only when something reached a printer.
struct ResultadoImpressaoEdoc {
    QStringList recusados;
    bool impresso = false;
};
void mostraResultadoImpressao(const ResultadoImpressaoEdoc& resultado);

// Stores a CT-e's XML in arquivo_cte; nothing for an empty text. "Problemas ao setar o XML no CTe!"
// with the database's text on failure.
void setarXmlCTe(const QStringList& xml, double id_cte);

// The current inbound document of the DF-e view (Q_NotasDestinadas).
struct DocumentoImportadoEdoc {
    QString especie;
    QString chave;             // chave_acesso_nfe
    QString nota_entrada;
    double id_nota_fiscal = 0;
    QString situacao;          // as a word: "Aberta", "Fechada", ...
};

// The print, preview and export of one manager form: its components, its DANFE model, its printer
// and its log. The conference copy goes to `saidaConferencia` (printer or preview).
class ImpressaoDocumentosEdoc {
public:
    using Log = ui::Progress;
    // naImpressora: print on the printer (device "Printer"), else preview on the screen.
    using SaidaConferencia = std::function<void(report::Document documento, bool naImpressora)>;

    struct Componentes {
        TspdNFe* nfe = nullptr;
        TspdNFCe* nfce = nullptr;
        TspdCTe* cte = nullptr;
    };

    ImpressaoDocumentosEdoc(Componentes componentes, QString& caminhoRTM, QString impressora, bool nfce, Log log,
                            SaidaConferencia saidaConferencia);

    // The official documents from the fiscal-document service instead of the components: the PDF of a
    // row (downloaded; its path) and the print of a row on the service's printer.
    struct DocumentosServico {
        std::function<QString(db::Query& linha)> pdf;
        std::function<void(db::Query& linha)> imprime;
    };
    void usaServico(DocumentosServico servico) { servico_ = std::move(servico); }

    // The NF-e (NFC-e) branch of "Imprime" over the selection: the PDF road when the company's
    // imprime_documento_pdf is set, else the printer road; the cancelled copy; the result message. A
    // failure writes its red line and shows no result message; an empty selection warns and aborts.
    void imprimeNFe(db::Query& selecao);
    // "Preview": the official PDFs merged and opened, then the conference copy of the others.
    void previewNFe(db::Query& selecao);
    // Writes the XML of each row through `exportarXmlNFe` (key, folder, id).
    void gerenciaExportacao(db::Query& selecao, const QString& caminho,
                            const std::function<void(const QString& chave, const QString& caminho, double id)>& exportarXmlNFe);
    // The imported document: "Exportar" saves its stored XML; "Imprimir" and "Visualizar" open its
    // DANFE or DACTE. abaNFSeVisivel: the manager shows its NFS-e tab.
    void tratarDocumentoImportado(const QString& vTipo, const DocumentoImportadoEdoc& documento, bool abaNFSeVisivel);

    // The conference copy of the invoices of key 5 with the stamp; false when there is none.
    bool conferenciaNFe(const QStringList& carimbo, bool naImpressora);

private:
    // The DANFE (DANFCE) of the current row as a PDF in the temporary folder; its path.
    QString exportaDocumento(db::Query& selecao, const QString& xml);
    QString xmlDaLinha(db::Query& selecao);
    void imprimeDocumento(db::Query& selecao);
    void exportaDocumentoImportado(const DocumentoImportadoEdoc& documento);
    void visualizaDocumentoImportado(const DocumentoImportadoEdoc& documento, bool abaNFSeVisivel);
    void linha(const QString& texto, const QColor& cor = Qt::black) const;

    Componentes spd_;
    QString& caminhoRTM_;
    QString impressora_;
    bool nfce_ = false;
    Log log_;
    SaidaConferencia saida_;
    DocumentosServico servico_;
};

} // namespace kavro::edoc
