/*
 * Plays the XML store service over HTTP: it parses a SOAP call, records its arguments and answers
 * with a fault or with the records the test has set. Requests are handled apart from the test's
 * own calls, so the setters, the call list and the building of an answer share one mutex. A test
 * sets the records, the item style or a fault first, makes its client call, then reads chamadas()
 * to see what was sent.
 */
#include "FakeXmlStore.h"

#include "platform/xml/Xml.h"

namespace kavro::test {
namespace {

// Left open on purpose: responde appends the Body and closes the Envelope. The prefixes declared
// here are the ones the fields, the array and its items use, so dropping one would leave them
// unbound.
const char* kCabecalho = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                         "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
                         " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
                         " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
                         " xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" xmlns:NS2=\"urn:U_SDM\">";

QString campo(const char* nome, const char* tipo, const QString& valor)
{
    // The value is escaped so that an XML document carried as text, as in xmldestinatario, stays
    // text and doesn't become elements. The three arguments go in one arg call, which leaves a
    // "%1" inside the value as it is.
    return QStringLiteral("<%1 xsi:type=\"xsd:%2\">%3</%1>").arg(QLatin1String(nome), QLatin1String(tipo), valor.toHtmlEscaped());
}

QString campos(const xmlimport::NFeStruct& r)
{
    return campo("chave", "string", r.chave) + campo("situacao", "string", r.situacao) + campo("serie", "string", r.serie)
        + campo("dtautorizacao", "string", r.dtautorizacao) + campo("dtemissao", "string", r.dtemissao)
        + campo("dtcancelamento", "string", r.dtcancelamento) + campo("docdestinatario", "string", r.docdestinatario)
        + campo("nomedestinatario", "string", r.nomedestinatario) + campo("cnpj", "string", r.cnpj)
        + campo("nnf", "int", QString::number(r.nnf)) + campo("codnf", "int", QString::number(r.codnf))
        + campo("xmldestinatario", "string", r.xmldestinatario) + campo("eventos", "int", QString::number(r.eventos))
        + campo("email", "string", r.email);
}

const char* kWsdl = R"(<?xml version="1.0"?>
<definitions xmlns="http://schemas.xmlsoap.org/wsdl/" xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/"
  name="ISDMservice" targetNamespace="http://tempuri.org/">
  <service name="ISDMservice">
    <port name="ISDMPort" binding="ISDMbinding"><soap:address location="%1"/></port>
  </service>
</definitions>)";

} // namespace

FakeXmlStore::FakeXmlStore()
{
    rota("POST", QStringLiteral("/XmlDbWS.dll/soap/ISDM"), [this](const PedidoHttp& p) { return responde(p); });
    rota("GET", QStringLiteral("/XmlDbWS.dll/wsdl/ISDM"), [this](const PedidoHttp&) {
        RespostaHttp r;
        r.tipo = "text/xml; charset=utf-8";
        // The address is worked out at each request and put into the WSDL, so a client that reads
        // it is led back to this same server.
        r.corpo = QString::fromLatin1(kWsdl).arg(enderecoSoap()).toUtf8();
        return r;
    });
}

void FakeXmlStore::setRegistros(xmlimport::NFeStructArray registros)
{
    std::lock_guard lock(mutex_);
    registros_ = std::move(registros);
}

void FakeXmlStore::setMultiReferencia(bool on)
{
    std::lock_guard lock(mutex_);
    multiReferencia_ = on;
}

void FakeXmlStore::respondeFalha(const QString& faultcode, const QString& faultstring)
{
    std::lock_guard lock(mutex_);
    falha_ = {faultcode, faultstring};
}

std::vector<FakeXmlStore::Chamada> FakeXmlStore::chamadas() const
{
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so the test can walk it while further calls arrive.
    return chamadas_;
}

RespostaHttp FakeXmlStore::responde(const PedidoHttp& pedido)
{
    Chamada c;
    c.soapAction = pedido.cabecalho("SOAPAction");
    c.usuario = pedido.usuario;
    c.senha = pedido.senha;
    c.cabecalhos = pedido.cabecalhos;
    RespostaHttp r;
    r.tipo = "text/xml; charset=utf-8";
    pugi::xml_document doc;
    try {
        // A body that is not XML gets a 400 and is not recorded, since the call is added to the
        // list further down.
        xml::parse(doc, pedido.corpo);
    } catch (const xml::XmlError&) {
        r.status = 400;
        r.corpo = "not a SOAP request";
        return r;
    }
    // The operation is whatever element comes first in Body; its name is not checked, just
    // recorded and echoed in the answer.
    const pugi::xml_node operacao = xml::firstElement(xml::child(doc.document_element(), "Body"));
    c.operacao = xml::localName(operacao);
    c.grupo = xml::textAt(operacao, "grupo");
    c.cnpj = xml::textAt(operacao, "cnpj");
    c.datainicial = xml::textAt(operacao, "datainicial");
    c.datafinal = xml::textAt(operacao, "datafinal");
    // toInt gives 0 for text that is not a number, so a recorded 0 may also stand for a missing or
    // malformed limit.
    c.limit = xml::textAt(operacao, "limit").toInt();
    c.customwhere = xml::textAt(operacao, "customwhere");

    // Held from here to the return, so one answer never mixes two sets of records or styles.
    std::lock_guard lock(mutex_);
    // Recorded before the fault is looked at, so calls that are answered by a fault are listed
    // too.
    chamadas_.push_back(c);
    QString corpo = QString::fromLatin1(kCabecalho);
    if (falha_) {
        corpo += QStringLiteral("<SOAP-ENV:Body><SOAP-ENV:Fault><faultcode>%1</faultcode><faultstring>%2</faultstring>"
                                "</SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>")
                     .arg(falha_->first.toHtmlEscaped(), falha_->second.toHtmlEscaped());
        // The fault serves one call; the next one gets the records again.
        falha_.reset();
        r.status = 500;
        r.corpo = corpo.toUtf8();
        return r;
    }
    QString itens, referencias;
    int id = 1;
    for (const auto& reg : registros_) {
        if (multiReferencia_) {
            // With two records the array holds href="#1" and href="#2", and the elements with
            // id="1" and id="2" follow the response element in the Body. Each id must match its
            // href, so id moves on after both are written.
            itens += QStringLiteral("<item href=\"#%1\"/>").arg(id);
            referencias += QStringLiteral("<NS2:NFeStruct id=\"%1\" xsi:type=\"NS2:NFeStruct\">").arg(id) + campos(reg)
                + QStringLiteral("</NS2:NFeStruct>");
            ++id;
        } else {
            itens += QStringLiteral("<item xsi:type=\"NS2:NFeStruct\">") + campos(reg) + QStringLiteral("</item>");
        }
    }
    // The items and the references go in last and in a single arg call: a "%4" inside a record's
    // text would otherwise be taken for a place to fill.
    corpo += QStringLiteral("<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
                            "<NS1:%1Response xmlns:NS1=\"urn:U_SDM-ISDM\" xmlns:NS2=\"urn:U_SDM\">"
                            "<return xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"NS2:NFeStruct[%2]\">%3</return>"
                            "</NS1:%1Response>%4</SOAP-ENV:Body></SOAP-ENV:Envelope>")
                 .arg(c.operacao)
                 .arg(registros_.size())
                 .arg(itens, referencias);
    r.corpo = corpo.toUtf8();
    return r;
}

} // namespace kavro::test
