#pragma once
// The rpc/encoded call of the insurer's SOAP interface, on platform/soap: the operation of a namespace
// with its string parameters, declared and encoded in ISO-8859-1 (a character beyond it as a character
// reference), the SOAPAction "<namespace>#<operation>", and the reply's result text; its fault raises
// FalhaSoap. Transport failures and HTTP errors raise http::HttpError with their own text.
#include "platform/soap/ChamadaSoap.h"

#include <QList>
#include <QPair>
#include <QString>

namespace kavro::edoc {

using FalhaSoap = soap::SoapFault;

// What the transport of a call takes from its caller.
struct TransporteSoap {
    int connectTimeoutMs = 15000;
    int timeoutMs = 120000;
    QString caFile;              // PEM file of the trusted authorities (the system's when empty)
};

using ParametrosSoap = QList<QPair<QString, QString>>;

// Posts the call to the address and answers the text of the operation's result (empty when the
// answer has none).
QString chamaSoap(const QString& endereco, const QString& espacoNomes, const QString& operacao, const ParametrosSoap& parametros,
                  const TransporteSoap& transporte = {});

} // namespace kavro::edoc
