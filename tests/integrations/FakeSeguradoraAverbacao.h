/*
 * Serves POST /index.soap with one stored status and body until a test replaces them. The route
 * handler copies both under the mutex that the setters also hold, so a request sees either the old
 * pair or the new one, never a mix. Until a setter runs, the reply is kAverbado in its envelope
 * with status 200.
 */
#pragma once
// The insurer's registration service on 127.0.0.1 (averbaCTe20 over SOAP), answering one scripted
// reply; the registration tests and the manager's insurance tests point "averbacao/endereco" at it.
#include "FakeHttpServer.h"

#include <QMutex>
#include <QString>

namespace kavro::test {

// The retorno text is itself XML but travels escaped inside the return element, so a client parses
// the envelope first and then the text it holds.
inline QByteArray envelopeResposta(const QString& retorno)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                      "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                      "<SOAP-ENV:Body><ns1:averbaCTe20Response xmlns:ns1=\"urn:ATMWebSvr\"><return>")
        + retorno.toHtmlEscaped().toUtf8() + "</return></ns1:averbaCTe20Response></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

inline const QString kAverbado = QStringLiteral(
    "<Response><AVERBADO><NUMDOC>456</NUMDOC><SERIEDOC>1</SERIEDOC><FILIALDOC>2</FILIALDOC><CNPJEMISSOR>99888777000166</CNPJEMISSOR>"
    "<PROTOCOLO><DATA>2026-12-16</DATA><HORA>10:20:30</HORA><PROTOCOLONUMERO>0650123456789</PROTOCOLONUMERO></PROTOCOLO>"
    "</AVERBADO></Response>");

class FakeSeguradora : public FakeHttpServer {
public:
    FakeSeguradora()
    {
        rota("POST", QStringLiteral("/index.soap"), [this](const PedidoHttp&) {
            QMutexLocker l(&m_);
            RespostaHttp r;
            r.status = status;
            r.corpo = corpo;
            r.tipo = "text/xml; charset=utf-8";
            return r;
        });
    }
    void responde(const QString& retorno, int s = 200)
    {
        QMutexLocker l(&m_);
        corpo = envelopeResposta(retorno);
        status = s;
    }
    // Takes the bytes as they are, without envelope or escaping, so a test can also answer with
    // something that is not SOAP.
    void respondeBruto(const QByteArray& c, int s)
    {
        QMutexLocker l(&m_);
        corpo = c;
        status = s;
    }

private:
    QMutex m_;
    QByteArray corpo = envelopeResposta(kAverbado);
    int status = 200;
};

} // namespace kavro::test
