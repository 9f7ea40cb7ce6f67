/*
 * Sends one CT-e, or its cancellation, to the insurer and turns the reply text into a result
 * record. enviarAverbacaoCTe drives the work: lerDadosAverbacao reads the document and the
 * insurer's settings in one query, a proxy made for this call sends the XML, and
 * lerRetornoAverbacao parses what comes back. When the query finds no row, or an insurer without
 * the web service, the result carries just a kind and nothing is sent.
 */
#include "integrations/U_AverbacaoSeguro.h"

#include "integrations/U_AverbacaoSeguroATM.h"
#include "platform/db/Query.h"
#include "platform/http/RespostaErro.h"
#include "platform/xml/Xml.h"

namespace kavro::edoc {
namespace {

QString textoAverbacao(const pugi::xml_node& no, const char* nome)
{
    // pugixml answers a null node for a missing child, also when `no` itself is null, so callers
    // pass a possibly missing PROTOCOLO or ERRODETALHE without a test.
    return xml::text(no.child(nome));
}

void leDocumentoAverbacao(const pugi::xml_node& no, TXMLAverbacao& r)
{
    r.NumDoc = textoAverbacao(no, "NUMDOC");
    r.SerieDoc = textoAverbacao(no, "SERIEDOC");
    r.FilialDoc = textoAverbacao(no, "FILIALDOC");
    r.CNPJEmissor = textoAverbacao(no, "CNPJEMISSOR");
}

void leProtocoloAverbacao(const pugi::xml_node& protocolo, TXMLAverbacao& r)
{
    r.DataAverbacao = textoAverbacao(protocolo, "DATA");
    r.HoraAverbacao = textoAverbacao(protocolo, "HORA");
    r.ProtocoloAverbacao = textoAverbacao(protocolo, "PROTOCOLONUMERO");
}

// The password taken out of a text that echoes it, in any form it may be written.
QString semSenhaAverbacao(const QString& texto, const QString& senha) { return http::mascaraCredenciais(texto, {senha}); }

} // namespace

TEnvioAverbacao lerDadosAverbacao(double id_cte)
{
    db::Query q(QStringLiteral("Data_Base"));
    // A null SITUACAO_AVERBACAO counts as 'P': without the COALESCE, NULL <> 'C' is unknown and
    // the row would be dropped. Several rows may match but one is read, and the ORDER BY makes it
    // the one with the lowest ID_CTE_SEGURO.
    q.sql() << QStringLiteral("SELECT C.ARQUIVO_CTE, C.XML_CANCELAMENTO, S.UTILIZA_WEB_SERVICE, S.CODIGO_ATM,")
            << QStringLiteral("       S.USUARIO_WEB_SERVICE, S.SENHA_WEB_SERVICE")
            << QStringLiteral("  FROM KAVRO_FIS.CTE C")
            << QStringLiteral("  JOIN KAVRO_FIS.CTE_SEGURO CS ON CS.ID_CTE = C.ID_CTE")
            << QStringLiteral("  JOIN KAVRO_FIS.SEGURADORA S ON S.ID_SEGURADORA = CS.ID_SEGURADORA")
            << QStringLiteral(" WHERE C.ID_CTE = :id_cte")
            << QStringLiteral("   AND C.TIPO_CTE = 0")
            << QStringLiteral("   AND CS.RESPONSAVEL_SEGURO = 4")
            << QStringLiteral("   AND COALESCE(CS.SITUACAO_AVERBACAO, 'P') <> 'C'")
            << QStringLiteral(" ORDER BY CS.ID_CTE_SEGURO");
    q.paramByName(QStringLiteral("id_cte")).setAsFloat(id_cte);
    q.open();
    TEnvioAverbacao e;
    // The empty record keeps retorno at -1, which enviarAverbacaoCTe reports as
    // trNaoPossuiSeguradora. A CT-e of another TIPO_CTE or with its registration cancelled ends
    // here too.
    if (q.isEmpty())
        return e;
    const auto texto = [&q](const char* campo) {
        const db::Field& f = q.fieldByName(QString::fromLatin1(campo));
        return f.isNull() ? QString() : f.asString();
    };
    e.utilizaWebService = !q.fieldByName(QStringLiteral("UTILIZA_WEB_SERVICE")).isNull()
        && q.fieldByName(QStringLiteral("UTILIZA_WEB_SERVICE")).asFloat() == 1;
    e.usuario = texto("USUARIO_WEB_SERVICE");
    e.senha = texto("SENHA_WEB_SERVICE");
    e.codAtm = texto("CODIGO_ATM");
    e.xmlCte = texto("ARQUIVO_CTE");
    e.xmlCteCancel = texto("XML_CANCELAMENTO");
    e.retorno = e.utilizaWebService ? 1 : 0;
    return e;
}

TXMLAverbacao lerRetornoAverbacao(const QString& reply)
{
    TXMLAverbacao r;
    // The upper-cased copy serves the detection alone; the element is looked up later by its exact
    // name. A reply with "<averbado>" is therefore trAverbado, but child("AVERBADO") finds nothing
    // and the fields stay empty.
    const QString maiusculo = reply.toUpper();
    const char* tag = "ERRO";
    if (maiusculo.contains(QLatin1String("<AVERBADO>"))) {
        r.tipoRetorno = TTipoRetorno::trAverbado;
        tag = "AVERBADO";
    } else if (maiusculo.contains(QLatin1String("<TESTE>"))) {
        r.tipoRetorno = TTipoRetorno::trTeste;
        tag = "TESTE";
    } else {
        r.tipoRetorno = TTipoRetorno::trErroAverbacao;
    }
    // Kept before parsing, so the caller has the insurer's text even when it is not well-formed
    // XML.
    r.XML = reply;

    pugi::xml_document doc;
    try {
        xml::parse(doc, reply);
    } catch (const xml::XmlError&) {
        return r;   // not a document: the detected kind with no fields
    }
    const pugi::xml_node no = doc.document_element().child(tag);
    if (!no)
        return r;
    leDocumentoAverbacao(no, r);
    if (r.tipoRetorno != TTipoRetorno::trErroAverbacao) {
        leProtocoloAverbacao(no.child("PROTOCOLO"), r);
        return r;
    }
    const pugi::xml_node detalhe = no.child("ERRODETALHE");
    r.CodigoErro = textoAverbacao(detalhe, "CODIGO");
    r.ValorEnviado = textoAverbacao(detalhe, "VALORENVIADO");
    r.ValorEsperado = textoAverbacao(detalhe, "VALORESPERADO");
    r.Limite = textoAverbacao(detalhe, "LIMITE");
    r.DescCompletaErro = textoAverbacao(detalhe, "DESCCOMPLETA");
    // Only the kind changes for "001": CodigoErro and the other error fields keep their values, so
    // a caller can still tell a repeated registration from a new one.
    if (r.CodigoErro == QLatin1String("001")) {
        // already registered: the protocol stands in the error detail
        leProtocoloAverbacao(detalhe.child("PROTOCOLO"), r);
        r.tipoRetorno = TTipoRetorno::trAverbado;
    }
    return r;
}

TXMLAverbacao enviarAverbacaoCTe(bool cancelamento, double id_cte)
{
    const TEnvioAverbacao envio = lerDadosAverbacao(id_cte);
    if (!envio.utilizaWebService) {
        TXMLAverbacao r;
        r.tipoRetorno = envio.retorno == -1 ? TTipoRetorno::trNaoPossuiSeguradora : TTipoRetorno::trNaoUtilizaWebService;
        return r;
    }
    QString resposta;
    try {
        // The proxy is made inside the try, so an Error about a missing address setting passes
        // through the same handlers as a failed call.
        const auto servico = obterProxyAverbacao(false);
        resposta = servico->averbaCTe20(envio.usuario, envio.senha, envio.codAtm, cancelamento ? envio.xmlCteCancel : envio.xmlCte);
    } catch (const FalhaSoap& e) {
        // Rethrown as a FalhaSoap, so callers can still tell a SOAP fault by its type and read its
        // code.
        throw FalhaSoap(semSenhaAverbacao(e.faultcode(), envio.senha), semSenhaAverbacao(e.message(), envio.senha));
    } catch (const Error& e) {
        // A message that does not contain the password is rethrown with its original exception
        // type; otherwise a plain Error takes its place.
        if (!envio.senha.isEmpty() && e.message().contains(envio.senha))
            throw Error(semSenhaAverbacao(e.message(), envio.senha));
        throw;
    }
    return lerRetornoAverbacao(resposta);
}

} // namespace kavro::edoc
