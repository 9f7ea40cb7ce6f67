/*
 * Asks the fiscal-document service for prints by building GET addresses, and interprets what comes
 * back. For a PDF the reply is itself an address, so it is checked for an error before it goes to
 * the download callback, whose result is the local file. For a printer the service does the work,
 * and the reply only matters as a possible refusal. The taxable-unit flag is computed from the
 * database and sent to the service on its own, so it has to be set before the print it should
 * affect.
 */
#include "edoc/rotas/servico/ImpressaoServicoEdoc.h"

#include "core/U_KAVRO_Sessao.h"
#include "core/U_KAVRO_Sistema.h"
#include "edoc/rotas/conexao/ConexaoServicoEdoc.h"
#include "edoc/papeis/ImpressaoDocumentosEdoc.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TempFolder.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

namespace kavro::edoc {
namespace {

QString caminhoImprimePdf(const QString& chave)
{
    return QStringLiteral("/ManagerAPIWeb/nfe/imprime?ChaveNota=") + chave + QStringLiteral("&url=1&ModoImpressao=PDF");
}

// The printer name goes into the address for NF-e only, encoded because it may hold blanks or "&";
// the CT-e address ignores the argument. Any tipo other than "cte" takes the NF-e address.
QString caminhoImprimeImpressora(const QString& tipo, const QString& chave, const QString& impressora)
{
    if (tipo == QLatin1String("cte"))
        return QStringLiteral("/ManagerAPIWeb/cte/imprime?ChaveNota=") + chave + QStringLiteral("&Url=2&Impressora=&ModoImpressao=impressora&quantidade=1");
    return QStringLiteral("/ManagerAPIWeb/nfe/imprime?ChaveNota=") + chave + QStringLiteral("&Impressora=") + codificaValorServico(impressora)
           + QStringLiteral("&ModoImpressao=Impressora&quantidade=1&Url=0");
}

QString arquivoPdfChave(const QString& chave) { return caminhoLivreEdoc(buscarPastaTemporaria(), chave + QStringLiteral(".pdf")); }

} // namespace

QString unidadeTributadaImpressao()
{
    // Decided by the installation name alone, before any database access.
    if (core::nomeInstalacao().toUpper() == QLatin1String("PARDELIO"))
        return QStringLiteral("1");
    db::Query q(QStringLiteral("Data_Base"));
    // The note numbers must already be in clausula_in under chave 1 when this runs. A row with
    // NULL in either unit is not counted, because <> with NULL is not true in SQL.
    q.sql() << "SELECT COUNT(*) FROM KAVRO_NFE.ITEM_NOTA i"
            << " WHERE i.id_nota_fiscal IN (SELECT ci.numero FROM kavro.clausula_in ci WHERE ci.chave = 1)"
            << "   AND i.unidade_medida <> i.unidade_tributavel";
    q.open();
    // COUNT(*) without grouping yields exactly one row, so the field is read without an eof test.
    return q.field(0).asInteger() > 0 ? QStringLiteral("1") : QStringLiteral("0");
}

void configurarImpressaoUnidadeTributada(const ConexaoServicoEdoc& servico)
{
    const QString resposta = servico.get(QStringLiteral("/ManagerAPIWeb/nfe/modo?ImprimirUnidadeTributada=") + unidadeTributadaImpressao());
    validaException(resposta, servico.delimitador);
}

QString baixaPdfNFeServico(const ConexaoServicoEdoc& servico, const QString& chave, const BaixaArquivoEdoc& baixa)
{
    const QString endereco = servico.get(caminhoImprimePdf(chave));
    // Must come before the download, or an error text would be handed to baixa as if it were an
    // address.
    validaException(endereco, servico.delimitador);
    return baixa(endereco.trimmed(), arquivoPdfChave(chave));
}

void imprimeNFeServico(const ConexaoServicoEdoc& servico, const QString& chave, const QString& impressora)
{
    servico.get(caminhoImprimeImpressora(QStringLiteral("nfe"), chave, impressora));
}

void tratarDocumentoImportadoServico(const QString& vTipo, const DocumentoImportadoEdoc& documento, const ConexaoServicoEdoc& servico,
                                     const QString& impressora, const BaixaArquivoEdoc& baixa,
                                     const ui::Progress& log)
{
    const QString especie = documento.especie.toUpper();
    const bool cte = especie == QLatin1String("CTE");
    if (!cte && especie != QLatin1String("NFE"))
        return;
    log(QStringLiteral("Buscando documento eletrônico..."), Qt::black);
    log((cte ? QStringLiteral("Realizando download da CT-e ") : QStringLiteral("Realizando download da NF-e ")) + documento.nota_entrada
            + QStringLiteral(" ..."),
        Qt::black);
    // Shared by both branches. The text is logged before the throw because Abort carries no
    // message here.
    const auto recusa = [&](const QString& resposta) {
        if (!resposta.toUpper().contains(QLatin1String("EXCEPTION")))
            return;
        log(resposta, Qt::red);
        throw Abort();
    };
    // Any other vTipo falls through to the PDF view below.
    if (vTipo == QLatin1String("Imprimir")) {
        recusa(servico.get(caminhoImprimeImpressora(cte ? QStringLiteral("cte") : QStringLiteral("nfe"), documento.chave, impressora)));
        ui::dialogs().information(QStringLiteral("Documento impresso na impressora padrão!"));
        return;
    }
    // The reply is the PDF's address, as in baixaPdfNFeServico, but a refusal goes through recusa
    // so that it reaches the log.
    const QString endereco = servico.get(cte ? QStringLiteral("/ManagerAPIWeb/cte/imprime?ChaveNota=") + documento.chave + QStringLiteral("&url=1")
                                             : caminhoImprimePdf(documento.chave));
    recusa(endereco);
    const QString arquivo = baixa(endereco.trimmed(), arquivoPdfChave(documento.chave));
    log(QStringLiteral("Donwload realizado com sucesso, abrindo arquivo ..."), Qt::darkGreen);
    core::abreArquivo(uneDocumentosEdoc({arquivo}, cte ? QStringLiteral("Dactes") : QStringLiteral("Danfe")));
}

} // namespace kavro::edoc
