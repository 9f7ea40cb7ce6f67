#pragma once
// One HTTP call over libcurl, with TLS: the clients of the outside services build a request, send it
// and read the reply. Transport failures (no connection, time-out, TLS) raise HttpError; any status the
// server answers is a reply, for the caller to judge. Credentials travel only in the request and never
// appear in an error text. The server's certificate and host name are verified unless a call turns it
// off; redirects are followed only when asked, and credentials (Basic user, Authorization and Cookie
// headers) never follow a redirect to another scheme, host or port.
#include "platform/core/Exceptions.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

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
    enum class Kind { Refused, Timeout, Tls, Other };

    HttpError(const QString& message, int code);
    ~HttpError() override;
    int code() const noexcept { return code_; }
    Kind kind() const noexcept;

private:
    int code_;
};

Response send(const Request& request);

// "application/x-www-form-urlencoded" body of name=value pairs.
QByteArray formUrlEncoded(const QList<QPair<QString, QString>>& fields);

// A text as the fiscal-document service and the SAT manager read it in a body or a query: letters,
// digits and ! $ ' ( ) * - . @ _ unchanged, a blank as "+", every other character as "%" and two
// upper-case hexadecimal digits per byte of its UTF-8 form ("=" is %3D, CR LF %0D%0A).
QByteArray urlEncodedText(const QString& text);

} // namespace kavro::http
