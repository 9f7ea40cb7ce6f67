#pragma once
// The one rule for an outside reply that is an error, whatever its status or protocol (an HTTP status,
// the "EXCEPTION" replies and codes of the fiscal-document service and of the SAT manager, a SOAP
// fault): a short message of the code and at most a few hundred characters of the reply, every
// credential the call carried masked; the whole reply, masked the same way, only in the diagnostic log
// (category "kavro.http", debug level). Every client and every place that shows, stores or logs such a
// reply goes through it.
//
// The mask finds a credential in every form a service may echo it: as sent, in any case of its letters,
// percent-encoded (either case of hexadecimal digits, "+" for a blank) once or several times over
// ("%2540" for "@", decoded until nothing more decodes), as an HTML or XML character reference or
// entity ("&quot;", "&#47;", "&#x2F;", "&#0047", with or without the ";") and JSON-escaped ("\/", "\"",
// "\\", "\uXXXX"), each character in any of these forms; and each value in Base64 and base64url, with
// and without its "=" padding (a value that is itself Base64 also without the padding). A client gives
// the Basic pair as "user:password", whose Base64 form is what the request sent.
#include <QString>
#include <QStringList>

namespace kavro::http {

// The most characters of a reply that an error message shows.
inline constexpr int kTrechoErroMaximo = 300;

// The text with each value replaced by `mascara` wherever it appears in any of the forms above.
// Values shorter than three characters are left alone (they would mask ordinary words).
QString mascaraCredenciais(const QString& texto, const QStringList& valores, const QString& mascara = QStringLiteral("********"));

// At most `maxCaracteres` characters of the masked text, white space simplified, "…" when cut; empty
// for a text with nothing but white space. The whole masked text goes to the diagnostic log, headed by
// `origem` (the service and the address, never a credential).
QString trechoErro(const QString& texto, const QStringList& credenciais, const QString& origem,
                   int maxCaracteres = kTrechoErroMaximo);

// The reply part of a message whose words the caller gives (the service's exception text, a line of a
// coupon's log): the masked text as it stands when it fits in `maxCaracteres`, else trechoErro's part.
QString trechoResposta(const QString& texto, const QStringList& credenciais, const QString& origem,
                       int maxCaracteres = kTrechoErroMaximo);

// The short message: `codigo`, `separador` and the part above; the code alone when the part is empty.
QString resumoErro(const QString& codigo, const QString& texto, const QStringList& credenciais, const QString& origem,
                   const QString& separador = QStringLiteral(": "), int maxCaracteres = kTrechoErroMaximo);

// The whole masked text to the diagnostic log only (a reply kept for diagnosis, not shown).
void registraRespostaErro(const QString& origem, const QString& texto, const QStringList& credenciais);

} // namespace kavro::http
