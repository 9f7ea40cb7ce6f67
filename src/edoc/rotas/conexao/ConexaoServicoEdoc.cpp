/*
 * Carries the requests of a manager form to the fiscal-document service and takes its replies
 * apart. configura must come first, since it builds the address and the credentials' cookie that
 * later calls rely on; get and post then both go through envia, which adds the cookies kept for
 * the address, sends, stores the new ones and turns an error status into an exception. Downloads
 * take a path of their own, with an address check and no cookies. The free functions build the
 * bodies, split the replies and recognise an exception reply.
 */
#include "edoc/rotas/conexao/ConexaoServicoEdoc.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Settings.h"
#include "platform/http/HttpClient.h"
#include "platform/http/ServicoManager.h"

#include <QUrl>

namespace kavro::edoc {

void ConexaoServicoEdoc::configura(const ParametrosServicoEdoc& p, const QString& cnpjEmitente)
{
    // The cookie text is built once here and reused by each request, so a changed credential takes
    // effect only at the next configura.
    cookie_ = http::cookieServicoXml(cnpjEmitente.isEmpty() ? p.cnpj : cnpjEmitente, p.grupo, p.usuario, p.senha);
    ServerURL = http::enderecoServidorXml(p.host, p.porta);
    delimitador = p.delimitador;
    arquivoCa = setting(QStringLiteral("edoc/arquivo_ca")).toString().trimmed();
}

void ConexaoServicoEdoc::limpa()
{
    // The empty address is what makes configurada() false and so stops envia and baixaArquivo. The
    // cookies set by the service stay, filed under their origin.
    ServerURL.clear();
    delimitador.clear();
    cookie_.clear();
}

namespace {
// scheme://host:port of an address, the key of the service's cookies.
QString origemServicoEdoc(const QString& endereco)
{
    const QUrl url(endereco);
    const QString esquema = url.scheme().toLower();
    return esquema + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':')
        + QString::number(url.port(esquema == QLatin1String("https") ? 443 : 80));
}
} // namespace

QByteArray ConexaoServicoEdoc::cabecalhoCookie(const QString& origem) const
{
    // The credentials come first and each kept cookie is appended behind them: a cookie sid with
    // the value abc adds " sid=abc;".
    QByteArray cabecalho = cookie_;
    const auto it = cookiesServico_.constFind(origem);
    if (it != cookiesServico_.cend())
        for (auto c = it->cbegin(); c != it->cend(); ++c)
            cabecalho += ' ' + c.key() + '=' + c.value() + ';';
    return cabecalho;
}

void ConexaoServicoEdoc::guardaCookies(const QString& origem, const QList<QPair<QByteArray, QByteArray>>& cabecalhos) const
{
    for (const auto& [nome, valor] : cabecalhos) {
        if (nome.toLower() != "set-cookie")
            continue;
        // Only the pair before the first ";" counts and the attributes are dropped: "sid=abc;
        // Path=/" keeps sid with the value abc.
        const QByteArray par = valor.split(';').first().trimmed();
        const qsizetype igual = par.indexOf('=');
        // the credentials' own cookie is the form's, never the service's to replace
        if (igual <= 0 || par.left(igual).trimmed() == "ManagerAPIWeb")
            continue;
        const QByteArray nomeCookie = par.left(igual).trimmed();
        const QByteArray conteudo = par.mid(igual + 1).trimmed();
        // a value that could end the header or start another cookie is not kept
        if (nomeCookie.contains(' ') || conteudo.contains('\r') || conteudo.contains('\n'))
            continue;
        // A later cookie of the same name replaces the earlier one. The map is mutable because the
        // requests that fill it are const methods.
        cookiesServico_[origem][nomeCookie] = conteudo;
    }
}

QString ConexaoServicoEdoc::get(const QString& caminho) const { return envia("GET", caminho, {}); }

QString ConexaoServicoEdoc::post(const QString& caminho, const QStringList& linhas) const
{
    return envia("POST", caminho, corpoLinhasServico(linhas));
}

QString ConexaoServicoEdoc::envia(const QByteArray& metodo, const QString& caminho, const QByteArray& corpo) const
{
    // Checked before anything is built: with an empty ServerURL the address would be the bare
    // path.
    if (!configurada())
        throw Error(QStringLiteral("Parâmetros do Manager eDoc não carregados para a empresa."));
    http::Request r;
    r.method = metodo;
    r.url = ServerURL + caminho;
    // One key serves both to pick the cookies sent and to file those of the reply, so it is taken
    // once, from the full address.
    const QString origem = origemServicoEdoc(r.url);
    r.headers = {{"Cookie", cabecalhoCookie(origem)}, {"Accept", "*/*"}, {"Content-Language", "pt-br"}};
    if (metodo == "POST") {
        r.headers.append(http::Header("Content-Type", "application/x-www-form-urlencoded"));
        r.body = corpo;
    }
    r.connectTimeoutMs = connectTimeoutMs;
    r.timeoutMs = timeoutMs;
    r.caFile = arquivoCa;
    const http::Response resposta = http::send(r);
    // Done before the status check, so that cookies arriving with an error reply are kept for the
    // next request too.
    guardaCookies(origem, resposta.headers);
    if (resposta.status >= 400)
        throw Error(http::resumoRespostaErro(r, resposta));
    return http::textoRespostaManager(r, resposta, QStringLiteral("Manager eDoc"));
}

QStringList ConexaoServicoEdoc::credenciais() const
{
    http::Request r;
    r.url = ServerURL;
    // This request is never sent; it exists so that credenciaisDoPedido can read the credentials
    // out of a Cookie header. The service's own cookies are not put in it.
    r.headers = {{"Cookie", cookie_}};
    return http::credenciaisDoPedido(r);
}

bool ConexaoServicoEdoc::enderecoDoServico(const QString& endereco) const
{
    const QUrl base(ServerURL);
    // Strict parsing makes a malformed address invalid, where QUrl's tolerant mode would try to
    // repair it.
    const QUrl url(endereco.trimmed(), QUrl::StrictMode);
    const QString esquema = url.scheme().toLower();
    // A user name or password inside the address refuses it even when the host is the right one.
    if (!url.isValid() || (esquema != QLatin1String("http") && esquema != QLatin1String("https")) || !url.userInfo().isEmpty())
        return false;
    const int padrao = esquema == QLatin1String("https") ? 443 : 80;
    const int padraoBase = base.scheme().toLower() == QLatin1String("https") ? 443 : 80;
    return esquema == base.scheme().toLower() && url.host().compare(base.host(), Qt::CaseInsensitive) == 0
        && url.port(padrao) == base.port(padraoBase);
}

QByteArray ConexaoServicoEdoc::baixaArquivo(const QString& endereco) const
{
    if (!configurada() || !enderecoDoServico(endereco))
        throw Error(QStringLiteral("O endereço informado pelo Manager e-Doc não pertence ao servidor da empresa: %1").arg(endereco.trimmed()));
    http::Request r;
    // Trimmed as in enderecoDoServico, so that the address fetched is the one that was checked.
    r.url = endereco.trimmed();
    r.documento = true;
    r.caFile = arquivoCa;
    r.connectTimeoutMs = connectTimeoutMs;
    r.timeoutMs = timeoutMs;
    const http::Response resposta = http::send(r);
    if (resposta.status >= 400)
        throw Error(QStringLiteral("Não foi possível baixar o arquivo do Manager e-Doc (HTTP %1).").arg(resposta.status));
    return resposta.body;
}

// A value that may hold "&" or "=" must be encoded by the caller beforehand, or it would break up
// the fields.
QByteArray corpoLinhasServico(const QStringList& linhas) { return linhas.join(QLatin1Char('&')).toUtf8(); }

QStringList corpoArquivoServico(const QStringList& tx2)
{
    // Only the value is encoded here; the name and its "=" stay literal, whereas corpoBlocoServico
    // encodes the names as well.
    return {QStringLiteral("arquivo=") + codificaValorServico(tx2.join(QStringLiteral("\r\n")))};
}

QStringList corpoBlocoServico(const QStringList& linhas) { return {codificaValorServico(linhas.join(QStringLiteral("\r\n")))}; }

QString codificaValorServico(const QString& texto) { return QString::fromLatin1(http::urlEncodedText(texto)); }

bool envioRecusadoServico(const std::exception& falha, bool postado)
{
    // An exception of another type gives a null pointer and the answer false, so the document
    // counts as possibly received.
    const auto* http = dynamic_cast<const http::HttpError*>(&falha);
    return !postado && http && http->kind() == http::HttpError::Kind::Refused;
}

QStringList linhasRespostaServico(const QString& resposta)
{
    QString t = resposta;
    // The CR LF pairs must go first: replacing lone CRs before them would turn each pair into two
    // breaks and add an empty line.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList linhas = t.split(QLatin1Char('\n'));
    // Only empty lines at the end are dropped, so that those inside keep their position: "a", "",
    // "b", "" becomes "a", "", "b". An empty reply gives an empty list.
    while (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

QStringList camposLinhaServico(const QString& linha, const QString& delimitador)
{
    // Splitting by an empty text would cut between the characters, so the whole line is returned
    // as its one field.
    if (delimitador.isEmpty())
        return {linha};
    return linha.split(delimitador);
}

bool validaExceptionSemRetornarExcecao(const QString& retorno) { return retorno.toUpper().contains(QLatin1String("EXCEPTION")); }

void validaException(const QString& retorno, const QString& delimitador)
{
    if (!validaExceptionSemRetornarExcecao(retorno))
        return;
    QString resto = retorno;
    QString codigo;
    // With the delimiter "|", "EXCEPTION|12|Text|more" gives the code "12" and the rest
    // "Text|more"; "EXCEPTION|12" gives the code alone. Without a delimiter the code stays empty
    // and the whole reply is the rest.
    if (!delimitador.isEmpty()) {
        const qsizetype p = resto.indexOf(delimitador);
        resto = p < 0 ? QString() : resto.mid(p + delimitador.size());
        const qsizetype q = resto.indexOf(delimitador);
        codigo = q < 0 ? resto : resto.left(q);
        resto = q < 0 ? QString() : resto.mid(q + delimitador.size());
    }
    const QString origem = QStringLiteral("Manager eDoc, exceção");
    throw Error(http::trechoResposta(codigo, {}, origem, 100) + QLatin1Char(' ') + http::trechoResposta(resto, {}, origem));
}

} // namespace kavro::edoc
