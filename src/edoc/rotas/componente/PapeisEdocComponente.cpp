/*
 * Thin forwarding layer from the documents' paper actions to the units that do the work. Each call
 * asks the context's factories for a fresh unit, passes it the selection and lets its exceptions
 * through, except for the manifest export check, which turns a silent abort into a false result.
 * The CT-e and manifest exports walk the selection here, one document per row.
 */
#include "edoc/rotas/componente/PapeisEdocComponente.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace kavro::edoc {

void PapeisEdocComponente::previewNFe(db::Query& selecao) { c_.impressaoDocumentos().previewNFe(selecao); }

void PapeisEdocComponente::previewCTe(db::Query& selecao) { c_.impressaoCTe().previewCTe(selecao); }

QString PapeisEdocComponente::previewMDFe(db::Query& selecao)
{
    // OperacoesMDFe keeps a reference to this object, so it must be a local that outlives the call
    // below.
    EnvioMDFe envio = c_.envioMDFe();
    return c_.operacoesMDFe(envio).previewMDFe(selecao);
}

void PapeisEdocComponente::reenviaEmailsNFe(db::Query& selecao) { c_.emailDocumentos().gerenciaReenvioemails(selecao, false); }

void PapeisEdocComponente::reenviaEmailsCTe(db::Query& selecao) { c_.emailDocumentos().gerenciaReenvioEmailsCte(selecao, false); }

void PapeisEdocComponente::reenviaEmailsMDFe(db::Query& selecao)
{
    EnvioMDFe envio = c_.envioMDFe();
    OperacoesMDFe op = c_.operacoesMDFe(envio);
    // The check comes before the log is cleared and the buttons are turned off, so an abort leaves
    // the screen as it was.
    op.verificaSelecaoReenviarEmailMDFe(selecao, false);
    c_.limparLog();
    c_.desabilitaBotoes();
    op.gerenciaReenvioEmailsMDFe(selecao, false);
}

bool PapeisEdocComponente::verificaSelecaoExportaXmlMDFe(db::Query& selecao)
{
    EnvioMDFe envio = c_.envioMDFe();
    try {
        // Only the abort becomes false; another exception still reaches the caller.
        c_.operacoesMDFe(envio).verificaSelecaoExportaXMLMDFe(selecao);
    } catch (const Abort&) {
        return false;
    }
    return true;
}

void PapeisEdocComponente::exportarXmlNFe(db::Query& selecao, const QString& pasta)
{
    c_.impressaoDocumentos().gerenciaExportacao(selecao, pasta, c_.exportarXmlNFe);
}

void PapeisEdocComponente::exportarXmlCTe(db::Query& selecao, const QString& pasta)
{
    // The walk rewinds first, so the cursor's earlier position does not matter and an empty
    // selection exports nothing.
    for (selecao.first(); !selecao.eof(); selecao.next())
        c_.exportarXmlCTe(selecao.fieldByName(QStringLiteral("chave_acesso")).asString(), pasta,
                          selecao.fieldByName(QStringLiteral("arquivo_cte")).asString());
}

void PapeisEdocComponente::exportarXmlMDFe(db::Query& selecao, const QString& pasta)
{
    EnvioMDFe envio = c_.envioMDFe();
    OperacoesMDFe op = c_.operacoesMDFe(envio);
    for (selecao.first(); !selecao.eof(); selecao.next())
        op.exportarXmlMDFe(selecao.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString(), pasta,
                           selecao.fieldByName(QStringLiteral("ARQUIVO_MDFE")).asString());
}

void PapeisEdocComponente::tratarDocumentoImportado(const QString& tipo, const DocumentoImportadoEdoc& documento, bool abaNFSeVisivel)
{
    c_.impressaoDocumentos().tratarDocumentoImportado(tipo, documento, abaNFSeVisivel);
}

} // namespace kavro::edoc
