#pragma once
// The set-up of the XML-store HTTP client from the company's fiscal-document parameters (run first by
// the manifestation). A host without a scheme is reached over https with certificate verification;
// a host written with "http://" keeps plain HTTP for a service that speaks only that. The store's
// Basic credentials go to the client and nowhere else: no log line or error text carries them.
#include "inbound/rules/ResultadoImportacao.h"
#include "platform/http/HttpClient.h"
#include "platform/http/ServicoManager.h"

#include <QList>
#include <QStringList>
#include <QString>
#include <QVariant>

namespace kavro::inbound {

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

    // A request to the store with the client's headers and Basic authentication.
    http::Request requisicao(const QString& caminho) const;
};

// The base address of a host and port (platform/http).
using http::enderecoServidorXml;

// The messages of the missing parameters, in order: host, port, group, user, password, delimiter.
QStringList parametrosXmlAusentes(const ParametrosConexaoXml& p);
// A parameter as text (a port read as a number is written without decimals).
QString textoParametroXml(const QVariant& v);

// One red line for each missing parameter; raises "Atenção! Host não configurado para CNPJ " + cnpj
// when any is missing, else the black line "Conectado no e-Doc (" + address + "). CNPJ: " + cnpj.
ConexaoXml configurarConexaoXml(const ParametrosConexaoXml& p, const ExibeMensagem& log);

} // namespace kavro::inbound
