/*
 * Builds a SOAP request in Latin-1 bytes, posts it and reduces the answer to one text or an
 * exception. chamaSoap drives the exchange: envelopeSoapLatin1 writes the body, passing the values
 * through textoXmlLatin1, and textoRespostaSoap decodes the answer before it is parsed. The fault
 * is looked for before the HTTP status is judged, so the service's own message wins over the
 * generic one. No state is kept between calls.
 */
#include "edoc/ChamadaSoap.h"

#include "platform/http/HttpClient.h"
#include "platform/xml/Xml.h"

namespace kavro::edoc {

FalhaSoap::FalhaSoap(const QString& faultcode, const QString& faultstring)
    : Error(faultstring.isEmpty() ? faultcode : faultstring), faultcode_(faultcode)
{
}

FalhaSoap::~FalhaSoap() = default;

QByteArray textoXmlLatin1(const QString& texto)
{
    QByteArray out;
    out.reserve(texto.size() + 16);
    // Works on code points, not QChars, so a character stored as a surrogate pair gives one
    // reference: U+1F600 becomes "&#128512;". Two references to the surrogate halves would not be
    // legal XML.
    const QList<uint> pontos = texto.toUcs4();
    for (const uint c : pontos) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            // Below 0x100 the code point is the Latin-1 byte itself: U+00E9 goes out as E9, while
            // U+20AC becomes "&#8364;".
            if (c < 0x100)
                out += char(c);
            else
                out += "&#" + QByteArray::number(c) + ';';
        }
    }
    return out;
}

QByteArray envelopeSoapLatin1(const QString& espacoNomes, const QString& operacao, const ParametrosSoap& parametros)
{
    QByteArray corpo;
    for (const auto& [nome, valor] : parametros) {
        // The name is written as it stands, without escaping, so it must already be a valid
        // element name within Latin-1. Parameters keep the order of the list.
        const QByteArray n = nome.toLatin1();
        corpo += '<' + n + " xsi:type=\"xsd:string\">" + textoXmlLatin1(valor) + "</" + n + '>';
    }
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
           " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
           " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
           " xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">"
           "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
           "<NS1:"
        + operacao.toLatin1() + " xmlns:NS1=\"" + textoXmlLatin1(espacoNomes) + "\">" + corpo + "</NS1:" + operacao.toLatin1()
        + "></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

namespace {

// The answer as text, by the encoding its header or its declaration names.
QString textoRespostaSoap(const http::Response& r)
{
    const QByteArray tipo = r.header("Content-Type").toLower();
    // Looking at the first 100 bytes reaches the XML declaration but keeps text deeper in the body
    // from deciding the encoding. With no sign of Latin-1 the answer is read as UTF-8.
    const QByteArray inicio = r.body.left(100).toLower();
    if (tipo.contains("iso-8859-1") || tipo.contains("latin1") || inicio.contains("encoding=\"iso-8859-1\"")
        || inicio.contains("encoding='iso-8859-1'"))
        return QString::fromLatin1(r.body);
    return QString::fromUtf8(r.body);
}

} // namespace

QString chamaSoap(const QString& endereco, const QString& espacoNomes, const QString& operacao, const ParametrosSoap& parametros,
                  const TransporteSoap& transporte)
{
    http::Request req;
    req.method = "POST";
    req.url = endereco;
    req.connectTimeoutMs = transporte.connectTimeoutMs;
    req.timeoutMs = transporte.timeoutMs;
    req.caFile = transporte.caFile;
    req.headers.append(http::Header("Content-Type", "text/xml; charset=ISO-8859-1"));
    req.headers.append(http::Header("SOAPAction", QStringLiteral("\"%1#%2\"").arg(espacoNomes, operacao).toUtf8()));
    req.body = envelopeSoapLatin1(espacoNomes, operacao, parametros);
    const http::Response r = http::send(req);

    pugi::xml_document resposta;
    try {
        xml::parse(resposta, textoRespostaSoap(r));
    } catch (const xml::XmlDepthError&) {
        // Caught ahead of the general handler so that it reaches the caller with its own type, not
        // as the generic message below.
        throw;
    } catch (const xml::XmlError&) {
        throw Error(QStringLiteral("O serviço %1 respondeu sem uma mensagem SOAP (HTTP %2).").arg(espacoNomes).arg(r.status));
    }
    // SOAP 1.1 services send faults with HTTP status 500, so testing the status first would lose
    // the fault's code and text.
    const pugi::xml_node body = xml::child(resposta.document_element(), "Body");
    if (const pugi::xml_node fault = xml::child(body, "Fault"))
        throw FalhaSoap(xml::textAt(fault, "faultcode"), xml::textAt(fault, "faultstring"));
    if (r.status != 200 || !body)
        throw Error(QStringLiteral("O serviço %1 respondeu sem uma mensagem SOAP (HTTP %2).").arg(espacoNomes).arg(r.status));
    // Goes by position, not by name: in Body/xResponse/return the first step takes xResponse and
    // the second takes return. Further output elements are ignored.
    return xml::text(xml::firstElement(xml::firstElement(body)));
}

} // namespace kavro::edoc
