#pragma once
// The papers of the managers' documents through a company's emission mode: the preview, the e-mail
// again on the user's request and the XML export of a selection of each kind, the printer of an
// NFS-e and the imported inbound document's papers. The components' road (PapeisEdocComponente) and the fiscal-document service's
// (PapeisEdocServico) each walk the selection through their own units; the frame keeps the tab's
// checks, questions, folder and buttons around the call.
#include <QString>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

struct DocumentoImportadoEdoc;

class IPapeisEdoc {
public:
    virtual ~IPapeisEdoc() = default;

    // The DANFE (or conference copy) of the selected NF-e, the DACTE of the CT-e; the merged DAMDFE of the
    // printable selected manifests (empty when none).
    virtual void previewNFe(db::Query& selecao) = 0;
    virtual void previewCTe(db::Query& selecao) = 0;
    virtual QString previewMDFe(db::Query& selecao) = 0;

    // The e-mail of the selected NF-e and CT-e again; of the MDF-e with the road's own check and question.
    virtual void reenviaEmailsNFe(db::Query& selecao) = 0;
    virtual void reenviaEmailsCTe(db::Query& selecao) = 0;
    virtual void reenviaEmailsMDFe(db::Query& selecao) = 0;

    // The XML of each selected document into `pasta` (the NFS-e's on the NFS-e tab). The MDF-e's check
    // answers false once its warning was shown.
    virtual bool verificaSelecaoExportaXmlMDFe(db::Query& selecao) = 0;
    virtual void exportarXmlNFe(db::Query& selecao, const QString& pasta) = 0;
    virtual void exportarXmlCTe(db::Query& selecao, const QString& pasta) = 0;
    virtual void exportarXmlMDFe(db::Query& selecao, const QString& pasta) = 0;

    // The printer an NFS-e is printed on (empty: the NFS-e road's default).
    virtual QString impressoraNFSe() const = 0;

    // The imported inbound document of the DF-e view: `tipo` "Exportar" saves its stored XML, "Imprimir"
    // and "Visualizar" print or open its DANFE or DACTE.
    virtual void tratarDocumentoImportado(const QString& tipo, const DocumentoImportadoEdoc& documento, bool abaNFSeVisivel) = 0;
};

} // namespace kavro::edoc
