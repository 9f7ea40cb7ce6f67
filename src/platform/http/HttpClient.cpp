/*
 * Sends an HTTP request through libcurl and turns a failure into an HttpError with a Portuguese
 * message. A call enters at `send`, which goes through `sendRedirecting` to `sendOnce`: one
 * `sendOnce` is one transfer on a fresh curl handle, and redirects are a loop of such transfers.
 * During a transfer the two callbacks fill the Response through a shared Recepcao, whose flags
 * `sendOnce` reads before libcurl's own result code. The time-out observer is the one piece of
 * changeable state that calls share, and a mutex guards it. The functions at the end encode form
 * bodies and build masked texts from error replies.
 */
#include "platform/http/HttpClient.h"

#include "platform/core/Settings.h"
#include "platform/http/TextoResposta.h"

#include <QLoggingCategory>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <cstring>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <new>

// The diagnostic log of the outside calls; its debug level (off unless QT_LOGGING_RULES turns it on)
// holds the whole, masked body of an error reply.
Q_LOGGING_CATEGORY(lcKavroHttp, "kavro.http", QtInfoMsg)

namespace kavro::http {
namespace {

// Runs libcurl's global set-up once per process. `sendOnce` calls it before creating a handle, and
// `call_once` makes threads that arrive together wait until the first has finished.
void iniciaCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

constexpr qint64 kMegabyte = 1024 * 1024;
constexpr qint64 kLimiteRespostaPadraoMb = 32;
constexpr qint64 kLimiteDocumentoPadraoMb = 256;
// Counted over all the header lines of one transfer, status lines included: 262,144 bytes,
// whatever bound the body has.
constexpr qint64 kLimiteCabecalhos = 256 * 1024;

// What the callbacks fill and what went wrong in them: they never let an exception into libcurl, and
// stop the transfer (by answering fewer bytes than given) past the bound or out of memory.
struct Recepcao {
    Response* resposta = nullptr;
    qint64 limite = 0;
    qint64 bytesCabecalhos = 0;
    // The callbacks can only tell libcurl to stop, not why. These two flags carry the reason to
    // `sendOnce`, which turns them into an HttpError.
    bool grandeDemais = false;
    bool semMemoria = false;
};

// Receives the next piece of the body, perhaps many times per transfer. The return value is the
// whole protocol with libcurl: `n` goes on, and anything else aborts the transfer with a write
// error.
size_t recebeCorpo(char* data, size_t size, size_t count, void* user) noexcept
{
    auto* r = static_cast<Recepcao*>(user);
    const size_t n = size * count;
    // Here 0 equals the number of bytes given, so libcurl takes it as success and not as a stop.
    if (n == 0)
        return 0;
    // Tested before anything is stored, so the body never exceeds the bound; a body of exactly
    // `limite` bytes is accepted.
    if (qint64(r->resposta->body.size()) + qint64(n) > r->limite) {
        r->grandeDemais = true;
        return 0;
    }
    try {
        QByteArray& corpo = r->resposta->body;
        // grown by doubling but never past the bound, so the last growth copies at most half of it
        const qint64 necessario = qint64(corpo.size()) + qint64(n);
        // With a bound of 100, a full capacity of 60 and 5 more bytes, 65 are needed; doubling
        // would give 120, so 100 is reserved. Since the check above ensures `necessario` is at
        // most `limite`, the smaller of the two values still holds the new piece.
        if (necessario > qint64(corpo.capacity()))
            corpo.reserve(qsizetype(std::min(r->limite, std::max(necessario, 2 * qint64(corpo.capacity())))));
        corpo.append(data, qsizetype(n));
    } catch (...) {
        r->semMemoria = true;
        return 0;
    }
    return n;
}

// libcurl calls this once per header line, including the status line and the blank line that ends
// the block. A line with no colon, or with one in first place, is not stored but still counts
// towards the header bound. The return value follows the same protocol as in `recebeCorpo`.
size_t recebeCabecalho(char* data, size_t size, size_t count, void* user) noexcept
{
    auto* r = static_cast<Recepcao*>(user);
    const size_t n = size * count;
    r->bytesCabecalhos += qint64(n);
    if (r->bytesCabecalhos > kLimiteCabecalhos) {
        r->grandeDemais = true;
        return 0;
    }
    try {
        Response* response = r->resposta;
        const QByteArray line = QByteArray(data, qsizetype(n)).trimmed();
        if (line.startsWith("HTTP/")) {
            // a new status line (redirects, 100 Continue): the headers start again
            response->headers.clear();
        } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            // a declared length past the bound stops the transfer before the body; one within it is
            // the body's room, taken once (an encoded body may still grow past it as it inflates)
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
                // A length that does not parse as a number is ignored here and the header is
                // stored like the others; the bound is then kept by `recebeCorpo` as the bytes
                // arrive.
                bool ok = false;
                const qint64 length = value.toLongLong(&ok);
                if (ok && length > r->limite) {
                    r->grandeDemais = true;
                    return 0;
                }
                if (ok && length > response->body.capacity())
                    response->body.reserve(qsizetype(length));
            }
            response->headers.append({name, value});
        }
    } catch (...) {
        r->semMemoria = true;
        return 0;
    }
    return n;
}

// A transfer failure as the clerk reads it.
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
    // The query is dropped as well, because it can carry tokens or passwords:
    // `credenciaisDoPedido` looks for them there too.
    u.setQuery(QString());
    return u.toString();
}

// A time bound in seconds as the clerk reads it ("0,5", "30").
QString segundosDoPrazo(int ms)
{
    // One decimal is shown only when the time is not a whole number of seconds: 1500 gives "1,5"
    // and 15000 gives "15".
    return QString::number(double(ms) / 1000.0, 'f', ms % 1000 ? 1 : 0).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

// Returns the second half of a sentence: `sendOnce` puts "Falha na comunicação com <address>: "
// before it, hence the small first letter. A code without a case of its own still yields a
// message, with its number for support.
QString motivoFalhaTransporte(int codigoCurl, const TemposChamada& tempos, bool conectou)
{
    switch (CURLcode(codigoCurl)) {
    case CURLE_OPERATION_TIMEDOUT:
        // libcurl has one code for both time-outs. Whether the connection was made decides which
        // limit is named, so the clerk sees the one that really ran out.
        if (!conectou)
            return QStringLiteral("o servidor não aceitou a conexão dentro do tempo limite (%1 s).").arg(segundosDoPrazo(tempos.conexaoMs));
        return QStringLiteral("o servidor não respondeu dentro do tempo limite (%1 s).").arg(segundosDoPrazo(tempos.totalMs));
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("a conexão foi recusada pelo servidor (verifique o endereço, a porta e se o serviço está ativo).");
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("o servidor não foi encontrado (verifique o nome do servidor).");
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("o servidor intermediário (proxy) não foi encontrado.");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
        return QStringLiteral("o certificado do servidor não foi aceito (conexão segura TLS recusada).");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("falha ao estabelecer a conexão segura (TLS).");
    case CURLE_GOT_NOTHING:
        return QStringLiteral("o servidor encerrou a conexão sem responder.");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return QStringLiteral("a conexão foi interrompida durante a transferência.");
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return QStringLiteral("o endereço do serviço é inválido.");
    case CURLE_WEIRD_SERVER_REPLY:
        return QStringLiteral("o servidor respondeu fora do protocolo HTTP.");
    default:
        return QStringLiteral("erro de comunicação (código %1).").arg(codigoCurl);
    }
}

QByteArray Response::header(const QByteArray& name) const
{
    // Headers are kept in order of arrival with repeats, so a name sent twice gives its first
    // value here; the others can be read only from `headers`.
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

// The mutex and the observer are statics inside functions, so they are built on first use and can
// be used from another file's static initialisation.
std::mutex& mutexObservador()
{
    static std::mutex m;
    return m;
}

ObservadorTempos& observadorTemposGuardado()
{
    static ObservadorTempos o;
    return o;
}

// Hands out a copy made under the lock. `sendOnce` then calls the observer with the lock released,
// so a slow observer does not hold up other calls and one that calls `defineObservadorTempos` does
// not deadlock.
ObservadorTempos observadorTempos()
{
    const std::lock_guard lock(mutexObservador());
    return observadorTemposGuardado();
}

// Performs a single transfer and never follows a redirect: a 3xx comes back as an ordinary
// Response. It blocks until the transfer ends, and the callbacks run inside `curl_easy_perform`.
// Everything the handle points to (body, header list, Recepcao) must therefore stay alive until
// that call returns.
Response sendOnce(const Request& request)
{
    iniciaCurl();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        throw HttpError(QStringLiteral("Não foi possível iniciar a conexão HTTP."), CURLE_FAILED_INIT);
    CURL* c = curl.get();
    const QByteArray url = request.url.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // Keeps libcurl from using signals for its time-outs, which would be unsuitable in a program
    // with several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // The observer may change these values, so both the options below and the time-out message
    // further down must use `tempos` and not the request's fields.
    TemposChamada tempos = temposEfetivos(request);
    if (const ObservadorTempos observador = observadorTempos())
        observador(request, tempos);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(tempos.conexaoMs));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(tempos.totalMs));
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, request.http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    // redirects are followed here, not by libcurl, so that credentials stay with their origin
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, request.verifyPeer ? 1L : 0L);
    // 2 makes libcurl check that the certificate was issued for the host being called; the option
    // above checks only the chain of authorities. `verifyPeer` switches both together.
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
        // libcurl keeps this pointer without copying the data; `request` outlives the transfer, so
        // the body does too. The explicit size lets a body contain zero bytes, and makes an empty
        // POST send a length of 0.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.constData());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    }

    std::unique_ptr<curl_slist, SlistDeleter> headers;
    curl_slist* list = nullptr;
    for (const Header& h : request.headers) {
        // libcurl reads "Name:" with nothing after it as an order to remove that header; "Name;"
        // is its form for sending the header with an empty value.
        const QByteArray line = h.second.isEmpty() ? h.first + ";" : h.first + ": " + h.second;
        // The list copies the text, so `line` may go at the end of each turn. The list itself is
        // not copied by the handle, which is why `headers` owns it until the function ends.
        list = curl_slist_append(list, line.constData());
    }
    // libcurl's own "Expect: 100-continue" would delay small posts to servers that ignore it.
    list = curl_slist_append(list, "Expect:");
    headers.reset(list);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);

    const QByteArray user = request.user.toUtf8();
    const QByteArray password = request.password.toUtf8();
    if (!request.user.isEmpty()) {
        // With Basic as the only method allowed, libcurl sends the credentials with the first
        // request instead of waiting for a 401.
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }

    Response response;
    Recepcao recepcao;
    recepcao.resposta = &response;
    recepcao.limite = limiteResposta(request);
    // Lets libcurl refuse a declared length above the bound by itself, with
    // CURLE_FILESIZE_EXCEEDED. A reply that declares no length is still measured in `recebeCorpo`.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(recepcao.limite));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, recebeCorpo);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &recepcao);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, recebeCabecalho);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &recepcao);
    char erro[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);

    const CURLcode rc = curl_easy_perform(c);
    // The flags come before the general test of `rc`: when a callback stops the transfer, libcurl
    // reports just a write error, which would otherwise reach the clerk as a bare communication
    // code.
    if (recepcao.grandeDemais || rc == CURLE_FILESIZE_EXCEEDED) {
        response.body.clear();
        response.body.squeeze();
        throw HttpError(QStringLiteral("Falha na comunicação com %1: a resposta é grande demais (mais de %2 MB); a transferência "
                                       "foi interrompida.")
                            .arg(enderecoSemCredenciais(request.url))
                            .arg(double(recepcao.limite) / double(kMegabyte), 0, 'f', recepcao.limite % kMegabyte ? 1 : 0),
                        CURLE_FILESIZE_EXCEEDED);
    }
    if (recepcao.semMemoria) {
        // The partial body is released first, so that its memory is available for building the
        // message.
        response.body.clear();
        response.body.squeeze();
        throw HttpError(QStringLiteral("Falha na comunicação com %1: memória insuficiente para a resposta; a transferência foi "
                                       "interrompida.")
                            .arg(enderecoSemCredenciais(request.url)),
                        CURLE_OUT_OF_MEMORY);
    }
    if (rc != CURLE_OK) {
        // libcurl's own text (English, with its figures) only to the diagnostic log
        curl_off_t conexao = 0;
        // The connect time stays 0 until the connection is made, so a value above 0 means that the
        // server accepted it and the time ran out later.
        const bool conectou = curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &conexao) == CURLE_OK && conexao > 0;
        const QString detalhe = erro[0] ? QString::fromUtf8(erro) : QString::fromUtf8(curl_easy_strerror(rc));
        qCDebug(lcKavroHttp).noquote() << QStringLiteral("Falha na comunicação com %1 (libcurl %2): %3")
                                             .arg(enderecoSemCredenciais(request.url))
                                             .arg(int(rc))
                                             .arg(detalhe);
        throw HttpError(QStringLiteral("Falha na comunicação com %1: %2").arg(enderecoSemCredenciais(request.url), motivoFalhaTransporte(int(rc), tempos, conectou)),
                        int(rc));
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // Any status, 4xx and 5xx included, is a normal result here; judging it is left to the caller.
    response.status = int(status);
    return response;
}

} // namespace

TemposChamada temposEfetivos(const Request& request)
{
    // A default Request supplies the fallback values, so they are written only in the struct. A
    // `timeoutMs` of 0 or -1 gives 120000, for example.
    const Request padrao;
    return {request.connectTimeoutMs > 0 ? request.connectTimeoutMs : padrao.connectTimeoutMs,
            request.timeoutMs > 0 ? request.timeoutMs : padrao.timeoutMs};
}

void defineObservadorTempos(ObservadorTempos observador)
{
    const std::lock_guard lock(mutexObservador());
    // Replaces the previous observer for calls that start afterwards; an empty function turns
    // observation off.
    observadorTemposGuardado() = std::move(observador);
}

// Groups the codes for callers that react to the type of failure. The TLS codes are the ones
// `motivoFalhaTransporte` words as certificate or secure-connection failures, so a code added
// there belongs here too. Host not found, out of memory and too many redirects all fall under
// Other.
HttpError::Kind HttpError::kind() const noexcept
{
    switch (code_) {
    case CURLE_COULDNT_CONNECT:
        return Kind::Refused;
    case CURLE_OPERATION_TIMEDOUT:
        return Kind::Timeout;
    case CURLE_FILESIZE_EXCEEDED:
        return Kind::TooLarge;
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

qint64 limiteResposta(const Request& request)
{
    // A bound given by the request wins over the settings and is used as it stands, without the
    // ceiling applied below.
    if (request.maxReplyBytes > 0)
        return request.maxReplyBytes;
    const char* chave = request.documento ? "http/limite_download_mb" : "http/limite_resposta_mb";
    const qint64 padrao = request.documento ? kLimiteDocumentoPadraoMb : kLimiteRespostaPadraoMb;
    bool ok = false;
    const qint64 mb = setting(QString::fromLatin1(chave)).toLongLong(&ok);
    // A setting that is missing, not a number, zero or negative gives the default. Otherwise it is
    // capped at 4096 MB before the multiplication, so the result cannot overflow: 50 gives
    // 52,428,800 bytes, and 10000 counts as 4096.
    return (ok && mb > 0 ? std::min<qint64>(mb, 4096) : padrao) * kMegabyte;
}

namespace {

Response sendRedirecting(const Request& request);

} // namespace

// The order of the handlers matters: HttpError passes through unchanged, with its code and
// message, and `bad_alloc` must be caught before `std::exception`, its base class, to keep the
// out-of-memory wording.
Response send(const Request& request)
{
    // nothing but the client's own error leaves it, whatever the transfer or the memory does
    try {
        return sendRedirecting(request);
    } catch (const HttpError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw HttpError(QStringLiteral("Falha na comunicação com %1: memória insuficiente para a resposta.")
                            .arg(enderecoSemCredenciais(request.url)),
                        CURLE_OUT_OF_MEMORY);
    } catch (const std::exception&) {
        throw HttpError(QStringLiteral("Falha na comunicação com %1: erro interno na transferência.").arg(enderecoSemCredenciais(request.url)),
                        CURLE_FAILED_INIT);
    }
}

namespace {

// Sends the request and, if asked, goes on to each Location until a reply is not a redirect. Each
// hop is a new `sendOnce`, with its own handle, time-outs and size bound, and only the last
// Response is returned.
Response sendRedirecting(const Request& request)
{
    Response response = sendOnce(request);
    if (!request.followRedirects)
        return response;
    const QUrl origem(request.url);
    // A working copy that changes from hop to hop; `request` stays as the caller gave it and still
    // names the first address in the errors raised here.
    Request atual = request;
    for (int saltos = 0;; ++saltos) {
        const int s = response.status;
        const QByteArray location = response.header("Location");
        // A redirect status without a Location has nowhere to go and is returned to the caller as
        // the reply.
        if ((s != 301 && s != 302 && s != 303 && s != 307 && s != 308) || location.isEmpty())
            return response;
        // With the default of 10, up to 11 requests are sent: the first and ten hops. The error
        // comes when the eleventh reply redirects again.
        if (saltos >= request.maxRedirects)
            throw HttpError(QStringLiteral("Falha na comunicação com %1: redirecionamentos demais.")
                                .arg(enderecoSemCredenciais(request.url)),
                            CURLE_TOO_MANY_REDIRECTS);
        // A relative Location is resolved against the address of the current hop, not the first
        // one: "/b" after a move to another host stays on that host.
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
        // Always compared with the first address, for which the credentials were given. What is
        // removed from `atual` is not put back, so a chain that leaves the origin and returns to
        // it goes on without them.
        if (!mesmaOrigem(origem, destino)) {
            atual.user.clear();
            atual.password.clear();
            atual.headers.removeIf([](const Header& h) { return cabecalhoDeCredencial(h.first); });
        }
        response = sendOnce(atual);
    }
}

} // namespace

// Names and values are percent-encoded as UTF-8, so "&" and "=" inside them cannot split a field,
// and a blank becomes "%20", unlike the "+" of `urlEncodedText`. The pairs ("a", "1 2") and ("b",
// "") give "a=1%202&b=".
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
    // Three characters per byte is the worst case, so the text never has to be moved while it
    // grows.
    out.reserve(utf8.size() * 3);
    for (const char ch : utf8) {
        const auto b = static_cast<unsigned char>(ch);
        // The test for 0 is needed because `strchr` also finds the terminator of its string:
        // without it a zero byte would pass unchanged instead of becoming "%00".
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || (b != 0 && std::strchr("!$'()*-.@_", b) != nullptr)) {
            out += char(b);
        } else if (b == ' ') {
            out += '+';
        } else {
            out += '%';
            // The high half of the byte gives the first digit and the low half the second: "é" is
            // C3 A9 in UTF-8 and becomes "%C3%A9".
            out += hex[b >> 4];
            out += hex[b & 0x0F];
        }
    }
    return out;
}

// Matches any part of the name without regard to case, so "X-Api-Key" and "access_token" count. It
// errs on the wide side: "author" matches as well, through "auth".
bool nomeDeCredencial(const QString& nome)
{
    const QString n = nome.toLower();
    for (const char* parte : {"authorization", "cookie", "token", "senha", "password", "secret", "key", "auth"})
        if (n.contains(QLatin1String(parte)))
            return true;
    return false;
}

namespace {

// A body of a text type, worth showing a part of: not a PDF, an image or an archive (whether it is text
// is then textoDoCorpo's to say).
bool corpoDeTexto(const Response& response)
{
    // A reply without a Content-Type passes as text here, and the decision is then left to
    // `textoDoCorpo`.
    const QByteArray tipo = response.header("Content-Type").toLower();
    return !(tipo.startsWith("image/") || tipo.startsWith("audio/") || tipo.startsWith("video/") || tipo.contains("pdf")
             || tipo.contains("octet-stream") || tipo.contains("zip"));
}

} // namespace

// Collects the values that `trechoErro` is given to mask. A credential is listed in each form in
// which a server might repeat it: as sent, percent-decoded, or split out of a pair.
QStringList credenciaisDoPedido(const Request& request)
{
    QStringList valores;
    const auto junta = [&valores](const QString& valor) {
        const QString v = valor.trimmed();
        // Values under three characters are left out, since masking them would blot out ordinary
        // text all over the message.
        if (v.size() >= 3 && !valores.contains(v))
            valores << v;
    };
    junta(request.user);
    junta(request.password);
    if (!request.user.isEmpty())   // the pair libcurl sends in Base64, should a server echo its Authorization header
        junta(request.user + QLatin1Char(':') + request.password);
    const QUrl url(request.url);
    junta(url.userName(QUrl::FullyDecoded));
    junta(url.password(QUrl::FullyDecoded));
    for (const auto& [nome, valor] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        if (nomeDeCredencial(nome))
            junta(valor);
    for (const Header& h : request.headers) {
        const QString nome = QString::fromLatin1(h.first);
        if (!nomeDeCredencial(nome))
            continue;
        const QString valor = QString::fromUtf8(h.second);
        junta(valor);
        if (nome.compare(QLatin1String("Cookie"), Qt::CaseInsensitive) == 0) {
            for (const QString& par : valor.split(QLatin1Char(';'))) {
                const qsizetype igual = par.indexOf(QLatin1Char('='));
                if (igual <= 0)
                    continue;
                const QString conteudo = par.mid(igual + 1).trimmed();
                // a cookie whose value is a form of its own ("cnpj=…&usuario=…&senha=…") gives the values of
                // its credential fields too (not the CNPJ, which access keys hold)
                QStringList partes{conteudo};
                for (const QString& campo : conteudo.split(QLatin1Char('&')))
                    if (const qsizetype i = campo.indexOf(QLatin1Char('=')); i > 0 && nomeDeCredencial(campo.left(i)))
                        partes << campo.mid(i + 1);
                for (const QString& parte : partes) {
                    junta(parte);
                    junta(QUrl::fromPercentEncoding(parte.toUtf8()));
                    // In form encoding "+" stands for a blank, so the value is also listed with
                    // that reading: a field "senha=a+b1" gives both "a+b1" and "a b1".
                    junta(QUrl::fromPercentEncoding(QString(parte).replace(QLatin1Char('+'), QLatin1Char(' ')).toUtf8()));
                }
            }
        } else if (const qsizetype espaco = valor.indexOf(QLatin1Char(' ')); espaco > 0) {
            // "Basic <user:password in Base64>", "Bearer <token>"
            const QString credencial = valor.mid(espaco + 1).trimmed();
            junta(credencial);
            if (valor.left(espaco).compare(QLatin1String("Basic"), Qt::CaseInsensitive) == 0) {
                // The Base64 text is listed above as it stands; decoding it adds the pair
                // "user:password" and each of its parts, in case the server repeats them in clear.
                const QString claro = QString::fromUtf8(QByteArray::fromBase64(credencial.toLatin1()));
                junta(claro);
                for (const QString& parte : claro.split(QLatin1Char(':')))
                    junta(parte);
            }
        }
    }
    for (const QString& s : request.segredos)
        junta(s);
    // the longest first, so that a value inside another is not masked half
    std::sort(valores.begin(), valores.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return valores;
}

QString trechoRespostaErro(const Request& request, const Response& response, int maxCaracteres)
{
    const QStringList valores = credenciaisDoPedido(request);
    const QString origem = QStringLiteral("HTTP %1 de %2").arg(response.status).arg(enderecoSemCredenciais(request.url));
    // The type is checked first, so a body declared as an image or a PDF is never decoded. An
    // empty optional means there is nothing to show, and only the size of such a body is logged.
    const std::optional<QString> texto = corpoDeTexto(response) ? textoDoCorpo(response) : std::nullopt;
    if (!texto) {
        if (!response.body.isEmpty())
            qCDebug(lcKavroHttp).noquote() << origem + QStringLiteral(": (%1 bytes, não texto)").arg(response.body.size());
        return {};
    }
    return trechoErro(*texto, valores, origem, maxCaracteres);
}

QString resumoRespostaErro(const Request& request, const Response& response, int maxCaracteres)
{
    const QString trecho = trechoRespostaErro(request, response, maxCaracteres);
    const QString status = QStringLiteral("HTTP %1").arg(response.status);
    // Without a usable text the message is just the status, with no dangling colon: "HTTP 502" as
    // against "HTTP 502: <text>".
    return trecho.isEmpty() ? status : status + QStringLiteral(": ") + trecho;
}

} // namespace kavro::http
