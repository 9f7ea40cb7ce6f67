#include "platform/http/HttpClient.h"

#include <QUrl>
#include <cstring>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace kavro::http {
namespace {

void iniciaCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t recebeCorpo(char* data, size_t size, size_t count, void* user)
{
    static_cast<QByteArray*>(user)->append(data, qsizetype(size * count));
    return size * count;
}

size_t recebeCabecalho(char* data, size_t size, size_t count, void* user)
{
    auto* response = static_cast<Response*>(user);
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    if (line.startsWith("HTTP/")) {
        // a new status line (redirects, 100 Continue): the headers start again
        response->headers.clear();
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        response->headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return size * count;
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// The address without user information, for messages.
QString enderecoSemCredenciais(const QString& url)
{
    QUrl u(url);
    u.setUserInfo(QString());
    u.setQuery(QString());
    return u.toString();
}

} // namespace

QByteArray Response::header(const QByteArray& name) const
{
    for (const Header& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

HttpError::HttpError(const QString& message, int code) : Error(message), code_(code) {}
HttpError::~HttpError() = default;

namespace {

bool mesmaOrigem(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && a.port(a.scheme() == QLatin1String("https") ? 443 : 80) == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

bool cabecalhoDeCredencial(const QByteArray& name)
{
    return name.compare("Authorization", Qt::CaseInsensitive) == 0 || name.compare("Cookie", Qt::CaseInsensitive) == 0
        || name.compare("Proxy-Authorization", Qt::CaseInsensitive) == 0;
}

Response sendOnce(const Request& request)
{
    iniciaCurl();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        throw HttpError(QStringLiteral("Não foi possível iniciar a conexão HTTP."), CURLE_FAILED_INIT);
    CURL* c = curl.get();
    const QByteArray url = request.url.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeoutMs));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(request.timeoutMs));
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, request.http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    // redirects are followed here, not by libcurl, so that credentials stay with their origin
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, request.verifyPeer ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, request.verifyPeer ? 2L : 0L);
    const QByteArray caFile = request.caFile.toLocal8Bit();
    if (!request.caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());

    const QByteArray method = request.method.toUpper();
    if (method == "GET" && request.body.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else if (method == "POST") {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
    } else {
        // a GET with a body too: the body would otherwise make libcurl send a POST
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.constData());
    }
    if (method != "GET" || !request.body.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.constData());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    }

    std::unique_ptr<curl_slist, SlistDeleter> headers;
    curl_slist* list = nullptr;
    for (const Header& h : request.headers) {
        const QByteArray line = h.second.isEmpty() ? h.first + ";" : h.first + ": " + h.second;
        list = curl_slist_append(list, line.constData());
    }
    // libcurl's own "Expect: 100-continue" would delay small posts to servers that ignore it.
    list = curl_slist_append(list, "Expect:");
    headers.reset(list);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);

    const QByteArray user = request.user.toUtf8();
    const QByteArray password = request.password.toUtf8();
    if (!request.user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }

    Response response;
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, recebeCorpo);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &response.body);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, recebeCabecalho);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &response);
    char erro[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);

    const CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK) {
        const QString detalhe = erro[0] ? QString::fromUtf8(erro) : QString::fromUtf8(curl_easy_strerror(rc));
        throw HttpError(QStringLiteral("Falha na comunicação com %1: %2").arg(enderecoSemCredenciais(request.url), detalhe),
                        int(rc));
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    response.status = int(status);
    return response;
}

} // namespace

HttpError::Kind HttpError::kind() const noexcept
{
    switch (code_) {
    case CURLE_COULDNT_CONNECT:
        return Kind::Refused;
    case CURLE_OPERATION_TIMEDOUT:
        return Kind::Timeout;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_USE_SSL_FAILED:
        return Kind::Tls;
    default:
        return Kind::Other;
    }
}

Response send(const Request& request)
{
    Response response = sendOnce(request);
    if (!request.followRedirects)
        return response;
    const QUrl origem(request.url);
    Request atual = request;
    for (int saltos = 0;; ++saltos) {
        const int s = response.status;
        const QByteArray location = response.header("Location");
        if ((s != 301 && s != 302 && s != 303 && s != 307 && s != 308) || location.isEmpty())
            return response;
        if (saltos >= request.maxRedirects)
            throw HttpError(QStringLiteral("Falha na comunicação com %1: redirecionamentos demais.")
                                .arg(enderecoSemCredenciais(request.url)),
                            CURLE_TOO_MANY_REDIRECTS);
        const QUrl destino = QUrl(atual.url).resolved(QUrl::fromEncoded(location));
        if (destino.scheme() != QLatin1String("http") && destino.scheme() != QLatin1String("https"))
            throw HttpError(QStringLiteral("Falha na comunicação com %1: redirecionamento para um endereço não permitido.")
                                .arg(enderecoSemCredenciais(request.url)),
                            CURLE_UNSUPPORTED_PROTOCOL);
        atual.url = destino.toString(QUrl::FullyEncoded);
        // 303, and 301/302 after a POST, go on as a GET without a body (as browsers do)
        if (s == 303 || ((s == 301 || s == 302) && atual.method.toUpper() == "POST")) {
            atual.method = "GET";
            atual.body.clear();
        }
        if (!mesmaOrigem(origem, destino)) {
            atual.user.clear();
            atual.password.clear();
            atual.headers.removeIf([](const Header& h) { return cabecalhoDeCredencial(h.first); });
        }
        response = sendOnce(atual);
    }
}

QByteArray formUrlEncoded(const QList<QPair<QString, QString>>& fields)
{
    QByteArray out;
    for (const auto& [name, value] : fields) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}

QByteArray urlEncodedText(const QString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() * 3);
    for (const char ch : utf8) {
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || (b != 0 && std::strchr("!$'()*-.@_", b) != nullptr)) {
            out += char(b);
        } else if (b == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 0x0F];
        }
    }
    return out;
}

} // namespace kavro::http
