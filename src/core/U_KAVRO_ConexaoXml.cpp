#include "inbound/rules/ConexaoXml.h"

#include "platform/core/Exceptions.h"

namespace kavro::inbound {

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
    return r;
}

ConexaoXml configurarConexaoXml(const ParametrosConexaoXml& p, const ExibeMensagem& log)
{
    const QStringList ausentes = parametrosXmlAusentes(p);
    for (const QString& mensagem : ausentes)
        log(mensagem, CorMensagem::Vermelho);
    const bool completo = ausentes.isEmpty();
    ConexaoXml c;
    const QString delimitador = textoParametroXml(p.delimitador);
    c.delimitador = delimitador.isEmpty() ? QStringLiteral("|") : delimitador;
    if (!completo)
        throw Error(QStringLiteral("Atenção! Host não configurado para CNPJ ") + p.cnpj);
    c.ServerURL = enderecoServidorXml(textoParametroXml(p.host), textoParametroXml(p.porta));
    c.cabecalhos = {{"cnpj", p.cnpj.toUtf8()}, {"grupo", textoParametroXml(p.grupo).toUtf8()}};
    c.usuario = textoParametroXml(p.usuario);
    c.senha = textoParametroXml(p.senha);
    c.configurada = true;
    log(QStringLiteral("Conectado no e-Doc (") + c.ServerURL + QStringLiteral("). CNPJ: ") + p.cnpj, CorMensagem::Preto);
    return c;
}

} // namespace kavro::inbound

