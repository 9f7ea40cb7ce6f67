#pragma once
// The cargo insurer's SOAP registration service (namespace "urn:ATMWebSvr", encoding ISO-8859-1,
// action "urn:ATMWebSvr#<operation>"). The interface declares the service's seven operations; the
// system sends only averbaCTe20.
//
// The insurer's endpoint is the setting averbacao/endereco of the settings file (no address is built
// in); an https endpoint's certificate is verified, against averbacao/arquivo_ca when set.
#include "integrations/ChamadaSoap.h"

#include <QString>
#include <memory>

namespace kavro::edoc {

inline const QString kNamespaceATM = QStringLiteral("urn:ATMWebSvr");

class ATMWebSvrPortType {
public:
    virtual ~ATMWebSvrPortType() = default;
    virtual QString averbaCTe(const QString& usuario, const QString& senha, const QString& codatm, const QString& xmlCTe) = 0;
    virtual QString averbaCTe20(const QString& usuario, const QString& senha, const QString& codatm, const QString& xmlCTe) = 0;
    virtual QString averbaNFe(const QString& usuario, const QString& senha, const QString& codatm, const QString& xmlNFe) = 0;
    virtual QString averbaNFe20(const QString& usuario, const QString& senha, const QString& codatm, const QString& xmlNFe) = 0;
    // The loose cargo data of averbaATM, in the service's order.
    virtual QString averbaATM(const ParametrosSoap& dadosCarga) = 0;
    virtual QString listaErros(const QString& usuario, const QString& senha, const QString& codatm) = 0;
    virtual QString AddBackMail(const QString& usuario, const QString& senha, const QString& codatm, const QString& aplicacao,
                                const QString& assunto, const QString& remetentes, const QString& destinatarios,
                                const QString& corpo, const QString& chave, const QString& chaveresp) = 0;
};

// The insurer's endpoint (averbacao/endereco, without a trailing "/"); raises when it is not set.
QString enderecoAverbacao();

// The interface bound to a transport: at the service address (address, or the endpoint + "/index.soap"
// when empty). The service description (useWsdl) is not read: asking for it raises.
std::unique_ptr<ATMWebSvrPortType> obterProxyAverbacao(bool useWsdl, const QString& address = {},
                                                       const TransporteSoap* transport = nullptr);

} // namespace kavro::edoc
