#pragma once
// One rpc/encoded SOAP call over platform/http and pugixml: the envelope of an operation of a
// namespace with its string parameters, declared and encoded in ISO-8859-1 (a character beyond it as a
// character reference), the SOAPAction "<namespace>#<operation>", and the answer's result text or
// its fault raised as FalhaSoap. Transport failures raise http::HttpError with their own text.
#include "platform/core/Exceptions.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace kavro::edoc {

// The fault a SOAP service answered: the fault string (the code when it has none).
class FalhaSoap : public Error {
public:
    FalhaSoap(const QString& faultcode, const QString& faultstring);
    ~FalhaSoap() override;
    const QString& faultcode() const noexcept { return faultcode_; }

private:
    QString faultcode_;
};

// What the transport of a call takes from its caller.
struct TransporteSoap {
    int connectTimeoutMs = 15000;
    int timeoutMs = 120000;
    QString caFile;              // PEM file of the trusted authorities (the system's when empty)
};

using ParametrosSoap = QList<QPair<QString, QString>>;

// The request body of the call.
QByteArray envelopeSoapLatin1(const QString& espacoNomes, const QString& operacao, const ParametrosSoap& parametros);

// The text in ISO-8859-1 bytes: markup characters escaped, a character outside Latin-1 as "&#N;".
QByteArray textoXmlLatin1(const QString& texto);

// Posts the call to the address and answers the text of the operation's result (empty when the
// answer has none).
QString chamaSoap(const QString& endereco, const QString& espacoNomes, const QString& operacao, const ParametrosSoap& parametros,
                  const TransporteSoap& transporte = {});

} // namespace kavro::edoc
