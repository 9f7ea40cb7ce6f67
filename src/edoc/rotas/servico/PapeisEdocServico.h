#pragma once
// The papers through the fiscal-document service: the DANFE and DACTE from the service beside the
// conference copies (ImpressaoDocumentosEdoc, ImpressaoCTe with the service's documents), the e-mails
// the service sends (EmailNFeServico, the CT-e's block per billing address), the XML of each selected
// document and the manifests' papers the manager walks (the component-free walks of its MDF-e with
// the service's events). The printer of the NFS-e is the user's e-doc printer.
#include "edoc/motor/fluxos/IPapeisEdoc.h"
#include "edoc/papeis/ImpressaoCTe.h"
#include "edoc/papeis/ImpressaoDocumentosEdoc.h"
#include "edoc/rotas/servico/ImpressaoServicoEdoc.h"
#include "platform/ui/Progress.h"

#include <exception>
#include <functional>

namespace kavro::edoc {

class ConexaoServicoEdoc;

struct ContextoPapeisServico {
    const ConexaoServicoEdoc* servico = nullptr;
    ui::Progress log;
    // Turns the action buttons back on after a failing e-mail.
    std::function<void()> habilitaBotoes;
    // The NF-e's and CT-e's papers units with the service's documents; the taxed unit set on the
    // service before an NF-e's preview.
    std::function<ImpressaoDocumentosEdoc()> impressaoDocumentos;
    std::function<ImpressaoCTe()> impressaoCTe;
    std::function<void()> configurarImpressaoUnidadeTributada;
    // One CT-e's e-mail to the billing addresses of its party.
    std::function<void(const QString& chave, double id_cte, double id_entidade, const QString& numero, const QString& nome)> enviarEmailCTe;
    // The XML of one NF-e, of one NFS-e (on the NFS-e tab, abaNFSe), of one CT-e; a failing NF-e or NFS-e
    // ends the export in the manager's box (falhaExportacao raises).
    std::function<bool()> abaNFSe;
    std::function<void(const QString& chave, const QString& pasta, double id)> exportarXmlNFe;
    std::function<void(const QString& pasta, double id)> exportarXmlNFSe;
    std::function<void(const QString& chave, const QString& pasta)> exportarXmlCTe;
    std::function<void(const std::exception&)> falhaExportacao;
    // The manifests, through the manager's component-free walks with the service's events: each check
    // false once its warning was shown; the e-mails with their question; one XML; the merged DAMDFE.
    std::function<bool(db::Query&)> verificaSelecaoReenviarEmailMDFe;
    std::function<void(db::Query&)> reenviaEmailsMDFe;
    std::function<bool(db::Query&)> verificaSelecaoExportaXmlMDFe;
    std::function<void(const QString& chave, const QString& pasta)> exportarXmlMDFe;
    std::function<QString(db::Query&)> previewMDFe;
    std::function<QString()> impressora;
    // A file of the service fetched to a local path (the imported document's DANFE or DACTE).
    BaixaArquivoEdoc baixarArquivo;
};

class PapeisEdocServico : public IPapeisEdoc {
public:
    explicit PapeisEdocServico(ContextoPapeisServico contexto) : c_(std::move(contexto)) {}

    void previewNFe(db::Query& selecao) override;
    void previewCTe(db::Query& selecao) override;
    // Nothing selected: its warning was shown, empty.
    QString previewMDFe(db::Query& selecao) override;
    void reenviaEmailsNFe(db::Query& selecao) override;
    void reenviaEmailsCTe(db::Query& selecao) override;
    // The check, then the manager's walk (its question, each manifest).
    void reenviaEmailsMDFe(db::Query& selecao) override;
    bool verificaSelecaoExportaXmlMDFe(db::Query& selecao) override { return c_.verificaSelecaoExportaXmlMDFe(selecao); }
    void exportarXmlNFe(db::Query& selecao, const QString& pasta) override;
    void exportarXmlCTe(db::Query& selecao, const QString& pasta) override;
    void exportarXmlMDFe(db::Query& selecao, const QString& pasta) override;
    QString impressoraNFSe() const override { return c_.impressora(); }
    // "Exportar" as the components' (the stored XML); the print and the view through the service.
    void tratarDocumentoImportado(const QString& tipo, const DocumentoImportadoEdoc& documento, bool abaNFSeVisivel) override;

private:
    ContextoPapeisServico c_;
};

} // namespace kavro::edoc
