#pragma once
// The XML-store client from the company's fiscal-document parameters, as the workspace's manifestation
// and the XML source dialog both set it up. A host without a scheme is reached over https with
// certificate verification; a host written with "http://" keeps plain HTTP for a service that speaks
// only that. The store's Basic credentials go to the client and nowhere else: no log line or error
// text carries them.
#include "platform/http/HttpClient.h"
#include "platform/http/ServicoManager.h"

#include <QList>
#include <QStringList>
#include <QString>
#include <QVariant>

namespace kavro::db {
class Query;
}

namespace kavro::core {

// The parameters as read (a Null value is a parameter not configured).
struct ParametrosConexaoXml {
    QVariant host, porta, grupo, usuario, senha, delimitador;
    QString cnpj;                // the company's CNPJ digits
};

struct ConexaoXml {
    QString ServerURL;
    QString delimitador = QStringLiteral("|");
    QList<http::Header> cabecalhos;   // custom headers: cnpj and grupo
    QString usuario;
    QString senha;
    bool configurada = false;
    bool http10 = false;                // HTTP/1.0 requests

    // A request to the store with the client's headers and Basic authentication.
    http::Request requisicao(const QString& caminho) const;
    // A GET of the full address: the reply's body; a refused authentication or another error status raises.
    QString obtem(const QString& url) const;
};

// The messages of the missing parameters, in order: host, port, group, user, password, delimiter.
QStringList parametrosXmlAusentes(const ParametrosConexaoXml& p);
// A parameter as text (a port read as a number is written without decimals).
QString textoParametroXml(const QVariant& v);
// The client of complete parameters: address, headers cnpj and grupo, credentials.
ConexaoXml montaConexaoXml(const ParametrosConexaoXml& p);
// The client of a company's parameters as the XML source dialog and the import forms set it up: the CNPJ
// reduced to its digits, the first missing parameter raised.
ConexaoXml montaConexaoXmlVerificada(ParametrosConexaoXml p);
// The parameters of the current row of a query with the columns xml_host, xml_porta, xml_grupo,
// xml_usuario, xml_senha, edoc_delimitador and cnpj (any case); all Null on an empty query.
ParametrosConexaoXml parametrosConexaoXml(const db::Query& q);

} // namespace kavro::core
