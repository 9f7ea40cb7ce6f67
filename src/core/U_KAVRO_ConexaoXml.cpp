#include "core/U_KAVRO_ConexaoXml.h"

#include "platform/core/Exceptions.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/http/ServicoManager.h"

namespace kavro::core {

QStringList parametrosXmlAusentes(const ParametrosConexaoXml& p)
{
    const struct {
        const QVariant& valor;
        const char* mensagem;
    } exigidos[] = {
        {p.host, "Atenção! Host não configurado!"},       {p.porta, "Atenção! Porta não configurada!"},
        {p.grupo, "Atenção! Grupo não configurado!"},     {p.usuario, "Atenção! Usuario não configurado!"},
        {p.senha, "Atenção! Senha não configurada!"},     {p.delimitador, "Atenção! Delimitador não configurado!"},
    };
    QStringList ausentes;
    for (const auto& e : exigidos)
        if (e.valor.isNull() || !e.valor.isValid())
            ausentes << QString::fromUtf8(e.mensagem);
    return ausentes;
}

QString textoParametroXml(const QVariant& v)
{
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'f', 0);
    return v.toString();
}

http::Request ConexaoXml::requisicao(const QString& caminho) const
{
    http::Request r;
    r.url = ServerURL + caminho;
    r.headers = cabecalhos;
    r.user = usuario;
    r.password = senha;
    r.http10 = http10;
    // the service's replies carry whole documents
    r.documento = true;
    return r;
}

QString ConexaoXml::obtem(const QString& url) const
{
    http::Request pedido = requisicao(QString());
    pedido.url = url;
    const http::Response resposta = http::send(pedido);
    if (resposta.status == 401 || resposta.status == 403)
        throw Error(QStringLiteral("O serviço de documentos fiscais recusou a autenticação (HTTP %1).").arg(resposta.status));
    if (resposta.status >= 400)
        throw Error(QStringLiteral("O serviço de documentos fiscais respondeu HTTP %1.").arg(resposta.status));
    return http::textoRespostaManager(pedido, resposta, QStringLiteral("Armazém de XML"));
}

ConexaoXml montaConexaoXmlVerificada(ParametrosConexaoXml p)
{
    QString digitos;
    for (const QChar c : p.cnpj)
        if (c.isDigit())
            digitos += c;
    p.cnpj = digitos;
    if (const QStringList ausentes = parametrosXmlAusentes(p); !ausentes.isEmpty())
        throw Error(ausentes.first());
    return montaConexaoXml(p);
}

ConexaoXml montaConexaoXml(const ParametrosConexaoXml& p)
{
    ConexaoXml c;
    const QString delimitador = textoParametroXml(p.delimitador);
    c.delimitador = delimitador.isEmpty() ? QStringLiteral("|") : delimitador;
    c.ServerURL = http::enderecoServidorXml(textoParametroXml(p.host), textoParametroXml(p.porta));
    c.cabecalhos = {{"cnpj", p.cnpj.toUtf8()}, {"grupo", textoParametroXml(p.grupo).toUtf8()}};
    c.usuario = textoParametroXml(p.usuario);
    c.senha = textoParametroXml(p.senha);
    c.configurada = true;
    return c;
}

ParametrosConexaoXml parametrosConexaoXml(const db::Query& q)
{
    auto valor = [&q](const char* campo) -> QVariant {
        const db::Field* f = q.findField(QString::fromLatin1(campo));
        return !f || q.eof() || f->isNull() ? QVariant() : f->value();
    };
    ParametrosConexaoXml p;
    p.host = valor("xml_host");
    p.porta = valor("xml_porta");
    p.grupo = valor("xml_grupo");
    p.usuario = valor("xml_usuario");
    p.senha = valor("xml_senha");
    p.delimitador = valor("edoc_delimitador");
    p.cnpj = valor("cnpj").toString();
    return p;
}

} // namespace kavro::core

