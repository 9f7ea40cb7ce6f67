// TF_eDoc_Base: the papers of each tab over the papers road of the company's emission mode
// (rotaPapeis): the previews with the buttons off meanwhile, the e-mails again, the XML writers of the
// export facade, the NFS-e's printer and the imported inbound document. The facades around them (checks, questions, folder, log) are
// in U_eDoc_Nativo_Impressao.cpp and U_eDoc_Nativo_Documentos.cpp.
#include "edoc/gerenciador/quadro/U_eDoc_Base.h"

#include "platform/db/Query.h"
#include "platform/db/ScopeExit.h"

namespace kavro::edoc {
namespace {

// The buttons off while a preview runs, on again after it, whatever its end.
template <class Corpo>
auto comBotoesDesligados(TF_eDoc_Base& form, Corpo&& corpo)
{
    form.habilitarBotoes(false, false);
    db::ScopeExit reabilita{[&form] { form.habilitarBotoes(true, false); }};
    return corpo();
}

} // namespace

QString TF_eDoc_Base::previewMDFe()
{
    return comBotoesDesligados(*this, [this] {
        const std::unique_ptr<IPapeisEdoc> papeis = rotaPapeis();
        return papeis->previewMDFe(*selecionarMDFe());
    });
}

void TF_eDoc_Base::previewCTe()
{
    comBotoesDesligados(*this, [this] { rotaPapeis()->previewCTe(*selecionarCTe()); });
}

void TF_eDoc_Base::previewNFe()
{
    comBotoesDesligados(*this, [this] {
        const std::unique_ptr<IPapeisEdoc> papeis = rotaPapeis();
        papeis->previewNFe(*selecionarNFe());
    });
}

void TF_eDoc_Base::reenviaEmailsCTe(db::Query& selecao) { rotaPapeis()->reenviaEmailsCTe(selecao); }

void TF_eDoc_Base::reenviaEmailsNFe(db::Query& selecao) { rotaPapeis()->reenviaEmailsNFe(selecao); }

void TF_eDoc_Base::reenviarEmailMDFeDaAba()
{
    db::Query* manifestos = selecionarMDFe();
    rotaPapeis()->reenviaEmailsMDFe(*manifestos);
}

bool TF_eDoc_Base::verificaSelecaoExportaXmlMDFeDaAba(db::Query& selecao) { return rotaPapeis()->verificaSelecaoExportaXmlMDFe(selecao); }

void TF_eDoc_Base::exportarXmlMDFeSelecao(db::Query& selecao, const QString& pasta) { rotaPapeis()->exportarXmlMDFe(selecao, pasta); }

void TF_eDoc_Base::exportarXmlCTeSelecao(db::Query& selecao, const QString& pasta) { rotaPapeis()->exportarXmlCTe(selecao, pasta); }

void TF_eDoc_Base::gerenciaExportacao(db::Query& selecao, const QString& pasta) { rotaPapeis()->exportarXmlNFe(selecao, pasta); }

QString TF_eDoc_Base::impressoraNFSe() { return rotaPapeis()->impressoraNFSe(); }

void TF_eDoc_Base::tratarDocumentoImportado()
{
    limparLog();
    const DocumentoImportadoEdoc documento = documentoImportado();
    rotaPapeis()->tratarDocumentoImportado(vTipo, documento, TabSheetNFSeVisible());
}

} // namespace kavro::edoc
