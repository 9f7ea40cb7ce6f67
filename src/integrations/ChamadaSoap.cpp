/*
 * Builds the body of one rpc/encoded operation from name and value pairs, hands it to the shared
 * SOAP layer and reads the result out of the answer.
 */
#include "integrations/ChamadaSoap.h"

#include "platform/xml/Xml.h"

namespace kavro::edoc {

QString chamaSoap(const QString& endereco, const QString& espacoNomes, const QString& operacao, const ParametrosSoap& parametros,
                  const TransporteSoap& transporte)
{
    QString corpo;
    // Values are escaped, so "A&B" travels as "A&amp;B"; names go in as they stand and must be
    // valid element names.
    for (const auto& [nome, valor] : parametros)
        corpo += QStringLiteral("<%1 xsi:type=\"xsd:string\">%2</%1>").arg(nome, valor.toHtmlEscaped());

    soap::ChamadaSoap c;
    c.endereco = endereco;
    c.acao = espacoNomes + QLatin1Char('#') + operacao;
    c.forma.codificacao = QStringLiteral("ISO-8859-1");
    c.forma.estiloCodificacao = QString::fromLatin1(soap::kCodificacaoSoap11);
    c.forma.prefixos = soap::prefixosRpcEncoded();
    c.corpo = QStringLiteral("<NS1:%1 xmlns:NS1=\"%2\">%3</NS1:%1>").arg(operacao, espacoNomes.toHtmlEscaped(), corpo);
    c.servico = espacoNomes;
    c.tempoConexaoMs = transporte.connectTimeoutMs;
    c.tempoMaximoMs = transporte.timeoutMs;
    c.caFile = transporte.caFile;
    for (const auto& [nome, valor] : parametros)
        if (http::nomeDeCredencial(nome))
            c.segredos << valor;
    pugi::xml_document resposta;
    const pugi::xml_node body = soap::chama(c, resposta);
    // The first step down reaches the operation's response element, the second its result; the
    // node points into resposta, which must still be alive here.
    return xml::text(xml::firstElement(xml::firstElement(body)));
}

} // namespace kavro::edoc
