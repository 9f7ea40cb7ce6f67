#pragma once
// One HTTP call over libcurl, with TLS: the clients of the outside services build a request, send it
// and read the reply. Transport failures (no connection, time-out, TLS) raise HttpError; any status the
// server answers is a reply, for the caller to judge. Credentials travel only in the request and never
// appear in an error text. The server's certificate and host name are verified unless a call turns it
// off; redirects are followed only when asked, and credentials (Basic user, Authorization and Cookie
// headers) never follow a redirect to another scheme, host or port.
//
// Every reply is bounded: past the call's bound (the settings' http/limite_resposta_mb, 32 MB by default,
// or http/limite_download_mb, 256 MB by default, for a call that downloads documents or PDFs) the
// transfer stops with an HttpError saying the reply was too large. The bound counts the body as the
// caller gets it, decompressed. No exception but HttpError leaves `send`, whatever the transfer does.
//
// An error reply becomes a short message (`resumoRespostaErro`, on the one rule of RespostaErro.h): its
// status and at most the first few hundred characters of a text body, with every credential the request
// carried masked; the whole body, masked the same way, goes only to the diagnostic log (category
// "kavro.http", debug level). A transport failure is told in Portuguese (time-out, connection refused,
// host not found, TLS, too large); libcurl's own text goes to that log.
#include "platform/core/Exceptions.h"
#include "platform/http/RespostaErro.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

namespace kavro::http {

using Header = QPair<QByteArray, QByteArray>;

struct Request {
    QByteArray method = "GET";
    QString url;
    QList<Header> headers;           // sent as given, in order
    QByteArray body;
    QString user;                    // Basic authentication when not empty
    QString password;
    bool http10 = false;             // HTTP/1.0 instead of 1.1
    int connectTimeoutMs = 15000;
    int timeoutMs = 120000;          // the whole call
    bool verifyPeer = true;          // certificate chain and host name of an https server
    QString caFile;                  // PEM file of the authorities trusted for this call (system's when empty)
    bool followRedirects = false;
    int maxRedirects = 10;
    bool documento = false;          // the reply carries documents or PDFs: the larger bound
    qint64 maxReplyBytes = 0;        // the bound of this call; 0: the settings' (see above)
    QStringList segredos;            // other values of the call to mask in messages (a token in the body)
};

struct Response {
    int status = 0;
    QByteArray body;
    QList<Header> headers;
    // The first header of that name (case-insensitive); empty when absent.
    QByteArray header(const QByteArray& name) const;
};

// A call that never reached an answer. `code()` is libcurl's error code; `kind()` groups it.
class HttpError : public Error {
public:
    enum class Kind { Refused, Timeout, Tls, TooLarge, Other };

    HttpError(const QString& message, int code);
    ~HttpError() override;
    int code() const noexcept { return code_; }
    Kind kind() const noexcept;

private:
    int code_;
};

Response send(const Request& request);

// The time-outs a call hands to the transfer: the request's, or its defaults where the request has none
// above zero (libcurl would read 0 as "no time-out").
struct TemposChamada {
    int conexaoMs = 0;
    int totalMs = 0;
};
TemposChamada temposEfetivos(const Request& request);
// Tests: sees each call's time-outs as they go to the transfer, and may shorten them.
using ObservadorTempos = std::function<void(const Request&, TemposChamada&)>;
void defineObservadorTempos(ObservadorTempos observador);
// What a transfer that failed with libcurl's code `codigoCurl` tells the clerk, in Portuguese (the
// library's own text goes only to the diagnostic log). `tempos`: the call's time-outs as the transfer
// had them; `conectou`: the connection was made before the time ran out.
QString motivoFalhaTransporte(int codigoCurl, const TemposChamada& tempos, bool conectou);

// The bound of a call's reply, in bytes.
qint64 limiteResposta(const Request& request);

// The values of every credential the request carries: Basic user and password (and the pair
// "user:password", whose Base64 form the mask finds), the user information
// of its address, the values of its Cookie, Authorization and other credential headers (their names
// hold "token", "senha", "password", "secret", "key" or "auth"), the values of such query parameters,
// and `segredos`.
QStringList credenciaisDoPedido(const Request& request);
// A header, query or body field of that name carries a credential.
bool nomeDeCredencial(const QString& nome);
// The short message of an error reply: "HTTP <status>" and at most `maxCaracteres` characters of its
// text body (none of a binary one), masked; the whole masked body to the diagnostic log.
QString resumoRespostaErro(const Request& request, const Response& response, int maxCaracteres = 300);
// Only the masked part of the body (empty for an empty or binary body), for clients that word the status
// their own way; the whole masked body to the diagnostic log.
QString trechoRespostaErro(const Request& request, const Response& response, int maxCaracteres = 300);

// "application/x-www-form-urlencoded" body of name=value pairs.
QByteArray formUrlEncoded(const QList<QPair<QString, QString>>& fields);

// A text as the fiscal-document service and the SAT manager read it in a body or a query: letters,
// digits and ! $ ' ( ) * - . @ _ unchanged, a blank as "+", every other character as "%" and two
// upper-case hexadecimal digits per byte of its UTF-8 form ("=" is %3D, CR LF %0D%0A).
QByteArray urlEncodedText(const QString& text);

} // namespace kavro::http
