/*
 * Turns the service's delimited text replies into result objects, and reads its operation mode and
 * certificate expiry. A consult by key builds the address, checks the reply for an exception and
 * passes its first line to normalizarRetornoServico, which reads fields by position and then
 * derives the state from them. montarRetornoServico sits above that, taking either a line in hand
 * or a fresh consult and applying the contingency adjustments last. The field order in the consult
 * address and the positions read must change together.
 */
#include "edoc/rotas/servico/RetornoServicoEdoc.h"

#include "edoc/rotas/servico/ServicoNFSe.h"
#include "edoc/motor/SituacaoNFe.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"

#include <QDateTime>

namespace kavro::edoc {
namespace {

// The rest of a line after its n-th delimiter; empty when it has fewer.
QString restoAposCamposServico(const QString& linha, const QString& delimitador, int n)
{
    // An empty delimiter would match at every position, so it is answered as having no fields.
    if (delimitador.isEmpty())
        return {};
    // Starts one delimiter before the text so that the first search begins at 0. For "a|b|c" with
    // n = 2 the matches are at 1 and 3, and the result is "c".
    qsizetype p = -qsizetype(delimitador.size());
    for (int i = 0; i < n; ++i) {
        p = linha.indexOf(delimitador, p + delimitador.size());
        if (p < 0)
            return {};
    }
    return linha.mid(p + delimitador.size());
}

} // namespace

QString recortaXmlDestinatario(const QString& resto, const QString& tagFim)
{
    const QString xml = resto.trimmed();
    if (xml.isEmpty())
        return {};
    // A text of nine characters or fewer leaves nothing here, so the tag is not found and the
    // result is empty.
    const QString semInicio = xml.mid(9);
    const qsizetype fim = semInicio.indexOf(tagFim);
    if (fim < 0)
        return {};
    return semInicio.left(fim + tagFim.size());
}

core::TRetornoManager normalizarRetornoServico(const QString& linha, const QString& delimitador, double id, const AbaRetornoServico& aba)
{
    try {
        const QStringList campos = camposLinhaServico(linha, delimitador);
        // Positions count from 1, as in the field list; a line with fewer fields gives empty
        // values instead of an index out of range.
        const auto campo = [&campos](int posicao) { return posicao <= campos.size() ? campos.at(posicao - 1) : QString(); };
        core::TRetornoManager r;
        r.retorno_completo = linha;
        const bool dicaEPEC = linha.contains(QLatin1String(" EPEC "));
        r.protocolo = campo(1);
        r.chaveAcesso = campo(2);
        r.digitoChaveAcesso = r.chaveAcesso.right(1);
        // Offsets in the 44-digit access key, counted from 0: the model is at 20 and 21, the
        // emission form at 34. A shorter key gives empty parts, and without model 55 EPEC stays
        // false.
        r.formaEmissao = r.chaveAcesso.mid(34, 1);
        r.modeloDocumento = r.chaveAcesso.mid(20, 2);
        r.EPEC = r.modeloDocumento == QLatin1String("55") && (dicaEPEC || r.formaEmissao == QLatin1String("4"));
        r.codigoRetorno = campo(3);
        r.descricaoRetorno = campo(4);
        r.situacao = campo(5);
        r.eMailEnviado = campo(6);
        r.destinatariosEmail = campo(7);
        r.dataCancelamento = campo(8);
        r.dataAutorizacao = campo(9);
        r.numero_documento = campo(10);
        r.serie_documento = campo(11);
        r.protocoloCancelamento = campo(12);
        if (aba.mdfe) {
            r.dataEncerramento = campo(13);
            r.protocoloEncerramento = campo(14);
        } else {
            // Takes the raw rest of the line, not campo(13), so an XML that itself contains the
            // delimiter is not cut at it.
            r.xmlDestinatario = recortaXmlDestinatario(restoAposCamposServico(linha, delimitador, 12),
                                                       aba.cte ? QStringLiteral("</cteProc>") : QStringLiteral("</nfeProc>"));
        }
        // Replaces the raw state of field 5, so it has to follow the reading of the description
        // and the EPEC flag it depends on.
        r.situacao = letraSituacaoServico(r.situacao, r.descricaoRetorno, r.EPEC, aba.mdfe);
        if (!r.situacao.isEmpty())
            r.descricaoSituacao = aba.nfse ? r.situacao : descricaoSituacao(r.situacao);
        r.id_documento = id;
        return r;
    } catch (const Abort&) {
        // Passed on unchanged, so an abort is not turned into an error with a message.
        throw;
    } catch (const std::exception& e) {
        throw Error(kFalhaLeituraEdoc + QStringLiteral("\r") + exceptionMessage(e));
    }
}

core::TRetornoManager montarRetornoServico(double id, const QString& chave, bool reconsultar, const QString& forma, const QString& linha,
                                           const QString& delimitador, const AbaRetornoServico& aba,
                                           const ConsultaPorChaveServico& consultaPorChave)
{
    try {
        // Judged on the original line even when the document is consulted again, since the new
        // result may not repeat what that line said.
        const bool registrada = registradaEmContingenciaEdoc(linha, forma);
        core::TRetornoManager r = reconsultar ? consultaPorChave(chave, id) : normalizarRetornoServico(linha, delimitador, id, aba);
        // Set for both sources, so the result carries the caller's id whatever consultaPorChave
        // put there.
        r.id_documento = id;
        ajustaRetornoContingenciaEdoc(r, registrada, forma);
        return r;
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(kFalhaRetornoNFeEdoc + QStringLiteral("\r") + exceptionMessage(e));
    }
}

QString caminhoConsultaNFePorChave(const QString& chave)
{
    // Twelve fields, in the order of campo(1) to campo(12) in normalizarRetornoServico.
    return QStringLiteral("/ManagerAPIWeb/nfe/consulta?limite=1&Campos=nprotenvio,chave,cstat,motivo,situacao,envemail,email,"
                          "dtCancelamento,dtAutorizacao,numero,serie,nprotcanc&Filtro=chave=")
        + codificaValorServico(chave);
}

core::TRetornoManager consultarNFeServico(const ConexaoServicoEdoc& servico, const QString& chave, double id, const AbaRetornoServico& aba)
{
    const QString resposta = servico.get(caminhoConsultaNFePorChave(chave));
    validaException(resposta, servico.delimitador);
    const QStringList linhas = linhasRespostaServico(resposta);
    // A reply without lines is read as an empty line, because first() needs a non-empty list.
    return normalizarRetornoServico(linhas.isEmpty() ? QString() : linhas.first(), servico.delimitador, id, aba);
}

std::optional<int> indiceModoOperacaoServico(const QString& modoOperacao)
{
    const QString m = modoOperacao.trimmed().toUpper();
    if (m == QLatin1String("NORMAL"))
        return 0;
    if (m == QLatin1String("FSDA") || m == QLatin1String("FS"))
        return 1;
    if (m == QLatin1String("SVCAN") || m == QLatin1String("SVCRS"))
        return 2;
    if (m == QLatin1String("EPEC"))
        return 3;
    return std::nullopt;
}

QString caminhoVencimentoCertificado(const QString& tipo, const QString& grupo, const QString& cnpj, const QString& cidade)
{
    QString caminho = QStringLiteral("/ManagerAPIWeb/") + tipo + QStringLiteral("/modo?GETVENCIMENTOCERTIFICADO");
    // The town is sent for NFS-e only; for other kinds cidade is ignored.
    if (tipo == QLatin1String("nfse"))
        caminho += QStringLiteral("&nomecidade=") + codificaValorServico(cidade);
    return caminho + QStringLiteral("&Grupo=") + codificaValorServico(grupo) + QStringLiteral("&CNPJ=") + codificaValorServico(cnpj);
}

QDate dataVencimentoCertificado(const QString& resposta)
{
    const QString texto = resposta.trimmed();
    QDate data = QDateTime::fromString(texto, QStringLiteral("dd/MM/yyyy HH:mm:ss")).date();
    // Second try on the first ten characters, for a date alone or a time in another form:
    // "31/12/2025 23:59" has no seconds, fails above and is read here as 31/12/2025.
    if (!data.isValid())
        data = QDate::fromString(texto.left(10), QStringLiteral("dd/MM/yyyy"));
    // An impossible date such as 31/02/2025 also ends here; the message quotes at most 40
    // characters of the reply.
    if (!data.isValid())
        throw Error(QStringLiteral("'%1' não é uma data válida").arg(texto.left(40)));
    return data;
}

} // namespace kavro::edoc
