/*
 * Builds a SOAP 1.1 request as text, encodes it, posts it and hands back the Body of the parsed
 * reply. The envelope's declaration, its bytes and the Content-Type header all take their encoding
 * from the same field. A reply is parsed first, then searched for a fault, and only then judged by
 * its HTTP status. A separate lookup reads a service description to find the address to call; its
 * result is meant for the call's address field.
 */
#include "platform/soap/ChamadaSoap.h"

#include "platform/xml/Xml.h"

#include <QUrl>

namespace kavro::soap {

SoapFault::SoapFault(const QString& faultcode, const QString& faultstring)
    : Error(faultstring.isEmpty() ? faultcode : faultstring), faultcode_(faultcode)
{
}

SoapFault::~SoapFault() = default;

Prefixos prefixosRpcEncoded()
{
    return {{QStringLiteral("xsd"), QString::fromLatin1(kXmlSchema)},
            {QStringLiteral("xsi"), QString::fromLatin1(kXmlSchemaInstance)},
            {QStringLiteral("SOAP-ENC"), QString::fromLatin1(kCodificacaoSoap11)}};
}

// Every name but ISO-8859-1, in either case, gives UTF-8 bytes. Numeric references are valid only
// in XML text and attribute values, so element names must stay within Latin-1.
QByteArray codificaXml(const QString& texto, const QString& codificacao)
{
    if (codificacao.compare(QLatin1String("ISO-8859-1"), Qt::CaseInsensitive) != 0)
        return texto.toUtf8();
    QByteArray out;
    out.reserve(texto.size() + 16);
    // Whole code points, so a character stored as a surrogate pair becomes one reference. U+00E9
    // goes out as the single byte E9, U+20AC as "&#8364;".
    const QList<uint> pontos = texto.toUcs4();
    for (const uint c : pontos) {
        if (c < 0x100)
            out += char(c);
        else
            out += "&#" + QByteArray::number(c) + ';';
    }
    return out;
}

QByteArray envelopeSoap(const FormaEnvelope& forma, const QString& corpo)
{
    const QString& p = forma.prefixo;
    QString s = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?><%2:Envelope xmlns:%2=\"%3\"")
                    .arg(forma.codificacao, p, QString::fromLatin1(kEnvelopeSoap11));
    // Namespaces are escaped for the attribute; prefixes are written as given and must be valid
    // XML names.
    for (const auto& [prefixo, espaco] : forma.prefixos)
        s += QStringLiteral(" xmlns:%1=\"%2\"").arg(prefixo, espaco.toHtmlEscaped());
    s += QStringLiteral("><%1:Body").arg(p);
    if (!forma.estiloCodificacao.isEmpty())
        s += QStringLiteral(" %1:encodingStyle=\"%2\"").arg(p, forma.estiloCodificacao.toHtmlEscaped());
    const QString fim = QStringLiteral("</%1:Body></%1:Envelope>").arg(p);
    s.reserve(s.size() + 1 + corpo.size() + fim.size());
    s += QLatin1Char('>');
    // Appended rather than passed through arg(), so a "%1" in the body stays as written. Nothing
    // is escaped here: the caller escapes its own values.
    s += corpo;
    s += fim;
    return codificaXml(s, forma.codificacao);
}

namespace {

// The reply as text, by the encoding its header or its declaration names.
QString textoRespostaSoap(const http::Response& r)
{
    const QByteArray tipo = r.header("Content-Type").toLower();
    const QByteArray inicio = r.body.left(100).toLower();
    // Either sign is enough for Latin-1, even when the other names another encoding. Anything else
    // is read as UTF-8.
    if (tipo.contains("iso-8859-1") || tipo.contains("latin1") || inicio.contains("encoding=\"iso-8859-1\"")
        || inicio.contains("encoding='iso-8859-1'"))
        return QString::fromLatin1(r.body);
    return QString::fromUtf8(r.body);
}

QString semMensagemSoap(const ChamadaSoap& c, int status)
{
    return QStringLiteral("O serviço %1 respondeu sem uma mensagem SOAP (HTTP %2).").arg(c.servico).arg(status);
}

// Never returns, so chama() can go on after calling it knowing that the reply was good.
[[noreturn]] void falhaResposta(const ChamadaSoap& c, int status)
{
    if (status != 200)
        throw http::HttpError(semMensagemSoap(c, status), 0);
    throw Error(semMensagemSoap(c, status));
}

} // namespace

pugi::xml_node chama(const ChamadaSoap& c, pugi::xml_document& resposta)
{
    http::Request req;
    req.method = "POST";
    req.url = c.endereco;
    req.user = c.usuario;
    req.password = c.senha;
    req.headers = c.cabecalhos;
    req.connectTimeoutMs = c.tempoConexaoMs;
    req.timeoutMs = c.tempoMaximoMs;
    req.caFile = c.caFile;
    req.segredos = c.segredos;
    // Added after the caller's own headers.
    req.headers.append(http::Header("Content-Type", "text/xml; charset=" + c.forma.codificacao.toLatin1()));
    req.headers.append(http::Header("SOAPAction", QStringLiteral("\"%1\"").arg(c.acao).toUtf8()));
    req.body = envelopeSoap(c.forma, c.corpo);
    // Runs on the encoded bytes just before sending, so it sees any credentials in the body
    // unmasked.
    if (c.antesDeEnviar)
        c.antesDeEnviar(req.body);
    const http::Response r = http::send(req);

    try {
        xml::parse(resposta, textoRespostaSoap(r));
    } catch (const xml::XmlDepthError&) {
        throw;   // its own message names the limit
    } catch (const xml::XmlError&) {
        falhaResposta(c, r.status);
    }
    const pugi::xml_node body = xml::child(resposta.document_element(), "Body");
    // Looked for before the status is checked, because SOAP 1.1 services send their faults with
    // HTTP 500; checking the status first would hide the service's own message.
    if (const pugi::xml_node fault = xml::child(body, "Fault")) {
        // the service's own text, which may repeat what the request carried: its first part, masked
        const QStringList segredos = http::credenciaisDoPedido(req);
        const QString origem = QStringLiteral("SOAP Fault de %1").arg(c.servico);
        throw SoapFault(http::trechoResposta(xml::textAt(fault, "faultcode"), segredos, origem, 100),
                        http::trechoErro(xml::textAt(fault, "faultstring"), segredos, origem));
    }
    // A Body does not excuse another status: only 200 counts as success.
    if (r.status != 200 || !body)
        falhaResposta(c, r.status);
    return body;
}

// Both names must match exactly, and the first matching port decides. A service of the right name
// without the port does not end the search.
QString enderecoNoWsdl(const QString& wsdl, const QString& servico, const QString& porta, int tempoConexaoMs, int tempoMaximoMs)
{
    http::Request req;
    req.method = "GET";
    req.url = wsdl;
    req.connectTimeoutMs = tempoConexaoMs;
    req.timeoutMs = tempoMaximoMs;
    const http::Response r = http::send(req);
    if (r.status != 200)
        throw Error(QStringLiteral("Não foi possível ler a descrição do serviço %1 (HTTP %2).").arg(servico).arg(r.status));
    pugi::xml_document doc;
    xml::parse(doc, r.body);
    for (const pugi::xml_node& s : xml::descendants(doc.document_element(), "service")) {
        if (xml::attribute(s, "name") != servico)
            continue;
        for (const pugi::xml_node& p : xml::elements(s)) {
            if (xml::localName(p) != QLatin1String("port") || xml::attribute(p, "name") != porta)
                continue;
            const QUrl base(wsdl);
            // A relative location takes the description's scheme, host and port; an absolute one
            // keeps its own.
            const QUrl endereco = base.resolved(QUrl(xml::attribute(xml::child(p, "address"), "location")));
            // Keeps the later call on the server the caller chose. port() is -1 when an address
            // gives none, so an explicit 443 does not equal an omitted port.
            if (endereco.scheme() != base.scheme() || endereco.host() != base.host() || endereco.port() != base.port())
                throw Error(QStringLiteral("A descrição do serviço %1 indica outro servidor: o serviço não foi chamado.").arg(servico));
            return endereco.toString();
        }
    }
    throw Error(QStringLiteral("A descrição do serviço não tem o serviço %1, porta %2.").arg(servico, porta));
}

} // namespace kavro::soap
