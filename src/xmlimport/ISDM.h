#pragma once
// Client of the XML store service (SOAP, interface ISDM of namespace "urn:U_SDM-ISDM"): which documents
// addressed to a company the store holds, and in which situation. The caller gives the service address
// and the credentials (Basic authentication and request headers); they travel only in the request.
// Transport failures and HTTP errors raise kavro::http::HttpError, a SOAP fault raises SoapFault
// (platform/soap), any other reply that is not a SOAP answer raises kavro::Error. The client itself (ClienteISDM.h) is installed behind GetISDM
// by the plug-in's composition root; the header stands alone.
#include "platform/core/Exceptions.h"
#include "platform/soap/ChamadaSoap.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace kavro::xmlimport {

// One document of the store (SOAP type "NFeStruct" of namespace "urn:U_SDM").
struct NFeStruct {
    QString chave;
    QString situacao;            // "AUTORIZADA", "CANCELADA", ...
    QString serie;
    QString dtautorizacao;
    QString dtemissao;
    QString dtcancelamento;
    QString docdestinatario;
    QString nomedestinatario;
    QString cnpj;
    int nnf = 0;
    int codnf = 0;
    QString xmldestinatario;
    int eventos = 0;
    QString email;
};
using NFeStructArray = std::vector<NFeStruct>;

// The fault a SOAP service answered.
using soap::SoapFault;

// How the client reaches the service (the caller's SOAP caller object).
struct ConexaoISDM {
    QString usuario;             // Basic authentication when not empty
    QString senha;
    QList<QPair<QByteArray, QByteArray>> cabecalhos;
    int tempoConexaoMs = 15000;
    int tempoMaximoMs = 120000;
};

class ISDM {
public:
    virtual ~ISDM() = default;
    // The documents addressed to `cnpj` in store group `grupo` whose dates lie between the two
    // "dd/mm/yyyy" dates, at most `limit`, further filtered by the condition `customwhere`; empty when
    // none matched.
    virtual NFeStructArray ConsultaNotasDestinadas(const QString& grupo, const QString& cnpj, const QString& datainicial,
                                                   const QString& datafinal, int limit, const QString& customwhere) = 0;
    // The SOAP address the calls go to.
    virtual QString endereco() const = 0;
};

// The store's SOAP address below a server address ("http://host:port"), and its WSDL location.
inline QString enderecoSoapISDM(const QString& servidor) { return servidor + QStringLiteral("/XmlDbWS.dll/soap/ISDM"); }
inline QString enderecoWsdlISDM(const QString& servidor) { return servidor + QStringLiteral("/XmlDbWS.dll/wsdl/ISDM"); }

using FabricaISDM = std::function<std::unique_ptr<ISDM>(bool UseWSDL, const QString& Addr, const ConexaoISDM& HTTPRIO)>;
inline FabricaISDM& fabricaISDM()
{
    static FabricaISDM f;
    return f;
}

// GetISDM: the proxy of the service. Addr is the SOAP address, or with UseWSDL the WSDL location,
// whose service "ISDMservice", port "ISDMPort" gives the address (read at this call). An empty Addr
// takes the installation's XML store server (setting "xmlstore/servidor") with the store's fixed path.
inline std::unique_ptr<ISDM> GetISDM(bool UseWSDL = false, const QString& Addr = {}, const ConexaoISDM& HTTPRIO = {})
{
    if (!fabricaISDM())
        throw Error(QStringLiteral("O cliente do serviço de XML não está disponível nesta instalação."));
    return fabricaISDM()(UseWSDL, Addr, HTTPRIO);
}

} // namespace kavro::xmlimport
