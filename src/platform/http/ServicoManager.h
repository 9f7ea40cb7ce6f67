#pragma once
// What the fiscal-document service, the XML store and the SAT manager ("ManagerAPIWeb") share: the
// base address of a host and port and the cookie that carries the caller's credentials. The cookie is
// never logged nor shown.
#include "platform/http/HttpClient.h"

#include <QByteArray>
#include <QString>

namespace kavro::http {

// The base address for a host and port: host + ":" + port when the host begins with "http://" or
// "https://", else "https://" + host + ":" + port (a host that merely starts with "http" names no
// scheme). The host is taken trimmed and in lower case.
QString enderecoServidorXml(const QString& host, const QString& porta);

// The cookie the fiscal-document service reads: "ManagerAPIWeb=cnpj=…&grupo=…&usuario=…&senha=…;" with
// each value percent-encoded. Raises, naming the parameter only, when a value holds a control character.
QByteArray cookieServicoXml(const QString& cnpj, const QString& grupo, const QString& usuario, const QString& senha);

// The text of a reply (status below 400) of such a service, read in the encoding it gives
// (http::textoDoCorpo); raises, naming `servico` and the size only, for a body that is no text. An
// exception reply ("EXCEPTION" in its upper-cased text) may echo the request, cookie and all: it comes
// back with every credential of the call masked, the whole of it only in the diagnostic log, headed by
// `servico`.
QString textoRespostaManager(const Request& pedido, const Response& resposta, const QString& servico);

} // namespace kavro::http
