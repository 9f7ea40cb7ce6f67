#pragma once
// Fake of the XML store service on 127.0.0.1: answers ConsultaNotasDestinadas with the records the test
// gives (SOAP, rpc/encoded, inline or by multi-reference), or with a scripted SOAP fault, serves its WSDL
// and records every call with its arguments.
#include "FakeHttpServer.h"
#include "xmlimport/ISDM.h"

#include <mutex>
#include <optional>

namespace kavro::test {

class FakeXmlStore : public FakeHttpServer {
public:
    struct Chamada {
        QByteArray soapAction;
        QString operacao;
        QString grupo, cnpj, datainicial, datafinal, customwhere;
        int limit = 0;
        QString usuario, senha;
        QList<QPair<QByteArray, QByteArray>> cabecalhos;
    };

    FakeXmlStore();

    QString enderecoSoap() const { return xmlimport::enderecoSoapISDM(url()); }
    QString enderecoWsdl() const { return xmlimport::enderecoWsdlISDM(url()); }

    void setRegistros(xmlimport::NFeStructArray registros);
    // Array items as references to elements after the answer (as encoded SOAP servers write them).
    void setMultiReferencia(bool on);
    // The next call answers this fault (HTTP 500).
    void respondeFalha(const QString& faultcode, const QString& faultstring);

    std::vector<Chamada> chamadas() const;

private:
    RespostaHttp responde(const PedidoHttp& pedido);

    mutable std::mutex mutex_;
    xmlimport::NFeStructArray registros_;
    bool multiReferencia_ = false;
    std::optional<std::pair<QString, QString>> falha_;
    std::vector<Chamada> chamadas_;
};

} // namespace kavro::test
