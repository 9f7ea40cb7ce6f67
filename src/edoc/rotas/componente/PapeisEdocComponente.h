#pragma once
// The papers through the fiscal components: the DANFE and DACTE previews and e-mails of the papers
// units (ImpressaoDocumentosEdoc, ImpressaoCTe, EmailDocumentosEdoc), the manifests' of OperacoesMDFe,
// the XML of each selected document. The manager hands the units it makes over its components and the
// steps of its screen.
#include "edoc/motor/fluxos/IPapeisEdoc.h"
#include "edoc/papeis/EmailDocumentosEdoc.h"
#include "edoc/papeis/ImpressaoCTe.h"
#include "edoc/papeis/ImpressaoDocumentosEdoc.h"
#include "edoc/rotas/componente/EnvioMDFe.h"
#include "edoc/rotas/componente/OperacoesMDFe.h"

#include <functional>

namespace kavro::edoc {

struct ContextoPapeisComponente {
    std::function<ImpressaoDocumentosEdoc()> impressaoDocumentos;
    std::function<ImpressaoCTe()> impressaoCTe;
    std::function<EmailDocumentosEdoc()> emailDocumentos;
    std::function<EnvioMDFe()> envioMDFe;
    std::function<OperacoesMDFe(EnvioMDFe&)> operacoesMDFe;
    // The XML of one NF-e (key, folder, id; the NFS-e's on its tab) and of one CT-e from its stored XML.
    std::function<void(const QString& chave, const QString& pasta, double id)> exportarXmlNFe;
    std::function<void(const QString& chave, const QString& pasta, const QString& xml)> exportarXmlCTe;
    // The log cleared and the buttons turned off before the manifests' e-mails.
    std::function<void()> limparLog;
    std::function<void()> desabilitaBotoes;
};

class PapeisEdocComponente : public IPapeisEdoc {
public:
    explicit PapeisEdocComponente(ContextoPapeisComponente contexto) : c_(std::move(contexto)) {}

    void previewNFe(db::Query& selecao) override;
    void previewCTe(db::Query& selecao) override;
    QString previewMDFe(db::Query& selecao) override;
    void reenviaEmailsNFe(db::Query& selecao) override;
    void reenviaEmailsCTe(db::Query& selecao) override;
    // The check raises its silent abort after its warning.
    void reenviaEmailsMDFe(db::Query& selecao) override;
    bool verificaSelecaoExportaXmlMDFe(db::Query& selecao) override;
    void exportarXmlNFe(db::Query& selecao, const QString& pasta) override;
    void exportarXmlCTe(db::Query& selecao, const QString& pasta) override;
    void exportarXmlMDFe(db::Query& selecao, const QString& pasta) override;
    // The components print no NFS-e: the NFS-e road's default printer.
    QString impressoraNFSe() const override { return {}; }
    void tratarDocumentoImportado(const QString& tipo, const DocumentoImportadoEdoc& documento, bool abaNFSeVisivel) override;

private:
    ContextoPapeisComponente c_;
};

} // namespace kavro::edoc
