/*
 * Carries out the document actions on a selection by forwarding them to the callbacks and the
 * connection held in the context. The export and CT-e e-mail methods walk the query from its first
 * row to eof and act once per row, so an empty selection does nothing and the cursor ends past the
 * last row. The other methods hand the whole query over. The context does not own the connection,
 * which must outlive this object, and each callback must be set before its method runs, since
 * calling an empty std::function throws.
 */
#include "edoc/rotas/servico/PapeisEdocServico.h"

#include "edoc/papeis/EmailDocumentosEdoc.h"
#include "edoc/rotas/servico/EmailServicoEdoc.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace kavro::edoc {

void PapeisEdocServico::previewNFe(db::Query& selecao)
{
    // Sent first so that the service has the flag when the preview asks for the document.
    c_.configurarImpressaoUnidadeTributada();
    c_.impressaoDocumentos().previewNFe(selecao);
}

void PapeisEdocServico::previewCTe(db::Query& selecao) { c_.impressaoCTe().previewCTe(selecao); }

QString PapeisEdocServico::previewMDFe(db::Query& selecao)
{
    // An abort becomes an empty path for the caller; other exceptions pass through.
    try {
        return c_.previewMDFe(selecao);
    } catch (const Abort&) {
        return {};
    }
}

void PapeisEdocServico::reenviaEmailsNFe(db::Query& selecao)
{
    EmailNFeServico(*c_.servico, c_.log, c_.habilitaBotoes).gerenciaReenvioemails(selecao);
}

void PapeisEdocServico::reenviaEmailsCTe(db::Query& selecao)
{
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        // Read anew for each row, since the party belongs to the current CT-e.
        const ParteEmailCTe parte = parteEmailCTe(selecao);
        c_.enviarEmailCTe(selecao.fieldByName(QStringLiteral("chave_acesso")).asString(), selecao.fieldByName(QStringLiteral("id_cte")).asFloat(),
                          parte.id_entidade, selecao.fieldByName(QStringLiteral("numero_documento")).asString(), parte.nome);
    }
}

void PapeisEdocServico::reenviaEmailsMDFe(db::Query& selecao)
{
    if (c_.verificaSelecaoReenviarEmailMDFe(selecao))
        c_.reenviaEmailsMDFe(selecao);
}

void PapeisEdocServico::exportarXmlNFe(db::Query& selecao, const QString& pasta)
{
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        const QString chave = selecao.fieldByName(QStringLiteral("chave_acesso")).asString();
        const double id = selecao.fieldByName(QStringLiteral("id_nota_fiscal")).asFloat();
        try {
            // NFS-e are exported by id alone, NF-e by key and id.
            if (c_.abaNFSe())
                c_.exportarXmlNFSe(pasta, id);
            else
                c_.exportarXmlNFe(chave, pasta, id);
        } catch (const Abort&) {
            // Rethrown ahead of the general handler, so a silent abort ends the walk without
            // reaching falhaExportacao.
            throw;
        } catch (const std::exception& e) {
            c_.falhaExportacao(e);
        }
    }
}

void PapeisEdocServico::exportarXmlCTe(db::Query& selecao, const QString& pasta)
{
    // Nothing is caught here: an exception on one row leaves the later rows unexported.
    for (selecao.first(); !selecao.eof(); selecao.next())
        c_.exportarXmlCTe(selecao.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString(), pasta);
}

// Does not run verificaSelecaoExportaXmlMDFe itself, unlike the e-mail resend, which checks before
// it walks.
void PapeisEdocServico::exportarXmlMDFe(db::Query& selecao, const QString& pasta)
{
    for (selecao.first(); !selecao.eof(); selecao.next())
        c_.exportarXmlMDFe(selecao.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString(), pasta);
}

void PapeisEdocServico::tratarDocumentoImportado(const QString& tipo, const DocumentoImportadoEdoc& documento, bool abaNFSeVisivel)
{
    // The only action that bypasses the service, and the only one that uses abaNFSeVisivel.
    if (tipo == QLatin1String("Exportar")) {
        c_.impressaoDocumentos().tratarDocumentoImportado(tipo, documento, abaNFSeVisivel);
        return;
    }
    tratarDocumentoImportadoServico(tipo, documento, *c_.servico, c_.impressora(), c_.baixarArquivo, c_.log);
}

} // namespace kavro::edoc
