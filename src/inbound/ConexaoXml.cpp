/*
 * Turns loosely typed connection parameters into a checked ConexaoXml, which then builds the HTTP
 * requests. The parameters are checked first, each gap is logged, and any gap ends in an
 * exception, so a caller only receives a complete connection.
 */
#include "inbound/ConexaoXml.h"

#include "platform/core/Exceptions.h"

namespace kavro::inbound {

namespace {

bool ausente(const QVariant& v) { return v.isNull() || !v.isValid(); }

QString texto(const QVariant& v)
{
    // a port read as a number is written without decimals
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'f', 0);
    return v.toString();
}

} // namespace

http::Request ConexaoXml::requisicao(const QString& caminho) const
{
    http::Request r;
    // ServerURL ends with the port, so caminho has to bring its own leading slash.
    r.url = ServerURL + caminho;
    r.headers = cabecalhos;
    r.user = usuario;
    r.password = senha;
    return r;
}

QString enderecoServidorXml(const QString& host, const QString& porta)
{
    const QString h = host.trimmed().toLower();
    if (h.left(4) == QLatin1String("http"))
        return h + QLatin1Char(':') + porta;
    return QStringLiteral("https://") + h + QLatin1Char(':') + porta;
}

ConexaoXml configurarConexaoXml(const ParametrosConexaoXml& p, const ExibeMensagem& log)
{
    const struct {
        const QVariant& valor;
        const char* mensagem;
    } exigidos[] = {
        {p.host, "Atenção! Host não configurado!"},       {p.porta, "Atenção! Porta não configurada!"},
        {p.grupo, "Atenção! Grupo não configurado!"},     {p.usuario, "Atenção! Usuario não configurado!"},
        {p.senha, "Atenção! Senha não configurada!"},     {p.delimitador, "Atenção! Delimitador não configurado!"},
    };
    // The loop does not stop at the first gap, so the log names all missing parameters before the
    // exception.
    bool completo = true;
    for (const auto& e : exigidos) {
        if (ausente(e.valor)) {
            log(QString::fromUtf8(e.mensagem), CorMensagem::Vermelho);
            completo = false;
        }
    }
    ConexaoXml c;
    const QString delimitador = texto(p.delimitador);
    // An empty delimiter that is not null passes the check above and becomes "|"; a null one still
    // leads to the exception.
    c.delimitador = delimitador.isEmpty() ? QStringLiteral("|") : delimitador;
    if (!completo)
        throw Error(QStringLiteral("Atenção! Host não configurado para CNPJ ") + p.cnpj);
    c.ServerURL = enderecoServidorXml(texto(p.host), texto(p.porta));
    c.cabecalhos = {{"cnpj", p.cnpj.toUtf8()}, {"grupo", texto(p.grupo).toUtf8()}};
    c.usuario = texto(p.usuario);
    c.senha = texto(p.senha);
    c.configurada = true;
    log(QStringLiteral("Conectado no e-Doc (") + c.ServerURL + QStringLiteral("). CNPJ: ") + p.cnpj, CorMensagem::Preto);
    return c;
}

} // namespace kavro::inbound
