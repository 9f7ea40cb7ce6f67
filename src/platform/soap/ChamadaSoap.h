#pragma once
// One SOAP 1.1 call over platform/http and pugixml, shared by every SOAP client of the system: the
// envelope around a body the caller writes (prefix, declared encoding, encoding style and further
// prefixes as the caller gives them), the SOAPAction header, the POST, and the reply's Body. A fault
// raises SoapFault; an HTTP error without a fault and every transport failure raise http::HttpError; a
// 200 reply that is not a SOAP message raises kavro::Error. Credentials travel only in the request.
#include "platform/core/Exceptions.h"
#include "platform/http/HttpClient.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <pugixml.hpp>

namespace kavro::soap {

inline constexpr const char* kEnvelopeSoap11 = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr const char* kCodificacaoSoap11 = "http://schemas.xmlsoap.org/soap/encoding/";
inline constexpr const char* kXmlSchema = "http://www.w3.org/2001/XMLSchema";
inline constexpr const char* kXmlSchemaInstance = "http://www.w3.org/2001/XMLSchema-instance";

// The fault a SOAP service answered: the fault string (the code when it has none), at most a few
// hundred characters, every credential of the call masked.
class SoapFault : public Error {
public:
    SoapFault(const QString& faultcode, const QString& faultstring);
    ~SoapFault() override;
    const QString& faultcode() const noexcept { return faultcode_; }

private:
    QString faultcode_;
};

using Prefixos = QList<QPair<QString, QString>>;   // prefix, namespace

// How the envelope is written.
struct FormaEnvelope {
    QString prefixo = QStringLiteral("SOAP-ENV");   // of the envelope namespace
    QString codificacao = QStringLiteral("utf-8");  // declared, and the bytes sent: "utf-8" or "ISO-8859-1"
    QString estiloCodificacao;                      // encodingStyle of the Body; none when empty
    Prefixos prefixos;                              // declared on the envelope after its own
};

// The prefixes of an rpc/encoded envelope: xsd, xsi and SOAP-ENC.
Prefixos prefixosRpcEncoded();

// The text in the declared encoding: UTF-8, or ISO-8859-1 with a character beyond it as "&#N;".
QByteArray codificaXml(const QString& texto, const QString& codificacao);

// The whole request: declaration, envelope, Body around `corpo` (the Body's content as XML text).
QByteArray envelopeSoap(const FormaEnvelope& forma, const QString& corpo);

struct ChamadaSoap {
    QString endereco;
    QString acao;                 // SOAPAction, sent in double quotes
    FormaEnvelope forma;
    QString corpo;
    QString servico;              // names the service in the error of a reply that is not SOAP
    QString usuario;              // Basic authentication when not empty
    QString senha;
    QList<http::Header> cabecalhos;
    QStringList segredos;         // credentials the body carries, masked in any fault text
    int tempoConexaoMs = 15000;
    int tempoMaximoMs = 120000;
    QString caFile;               // PEM file of the trusted authorities (the system's when empty)
    std::function<void(const QByteArray& pedido)> antesDeEnviar;   // handed the request as it is sent
};

// Posts the call and answers the reply's Body element, which lives in `resposta`.
pugi::xml_node chama(const ChamadaSoap& chamada, pugi::xml_document& resposta);

// The SOAP address that the service description at `wsdl` gives for the service and its port; Error
// when it has none or names another origin (scheme, host and port) than the description's.
QString enderecoNoWsdl(const QString& wsdl, const QString& servico, const QString& porta, int tempoConexaoMs, int tempoMaximoMs);

} // namespace kavro::soap
