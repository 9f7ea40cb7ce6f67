/*
 * Builds the table of ways a secret may be rewritten, each a name for the test's message and a
 * function from the secret to its altered text. The functions rest on three helpers for Base64,
 * percent-encoding and character references, and keep no state, so a test can loop over the table
 * with its own secrets.
 */
#include "FormasEco.h"

#include <QByteArray>
#include <QUrl>

namespace kavro::test {
namespace {

QString base64(const QString& s, QByteArray::Base64Options opcoes) { return QString::fromLatin1(s.toUtf8().toBase64(opcoes)); }

// Encodes "%" itself, so each further pass changes the text again: "=" becomes "%3D", then
// "%253D", then "%25253D".
QString percentual(const QString& s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); }

// Each character (or only those that are neither letters nor digits) as "&#N", "&#xH" or "&#000N".
QString referencias(const QString& s, int base, const QString& zeros, bool soSimbolos)
{
    QString r;
    // Goes by code points, so a character outside the basic plane gives one reference and not two
    // halves. "a" becomes "&#97", "&#x61" or, with the zeros, "&#00097"; with soSimbolos "a=b"
    // becomes "a&#61b".
    for (const uint u : s.toUcs4()) {
        const char32_t c = u;
        if (soSimbolos && QChar::isLetterOrNumber(c))
            r += QString::fromUcs4(&c, 1);
        else
            r += QStringLiteral("&#") + (base == 16 ? QStringLiteral("x") : QString()) + zeros + QString::number(u, base);
    }
    return r;
}

} // namespace

const std::vector<FormaEco>& formasEco()
{
    // Built at the first call and kept for the whole run, so the returned reference stays valid.
    static const std::vector<FormaEco> formas = {
        {"as sent", [](const QString& s) { return s; }},
        {"upper case", [](const QString& s) { return s.toUpper(); }},
        {"lower case", [](const QString& s) { return s.toLower(); }},
        {"Base64", [](const QString& s) { return base64(s, QByteArray::Base64Encoding); }},
        {"Base64 without its padding", [](const QString& s) { return base64(s, QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals); }},
        {"base64url", [](const QString& s) { return base64(s, QByteArray::Base64UrlEncoding); }},
        {"base64url without its padding",
         [](const QString& s) { return base64(s, QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals); }},
        {"without the \"=\" that pads it", [](const QString& s) { return QString(s).remove(QLatin1Char('=')); }},
        {"percent-encoded twice", [](const QString& s) { return percentual(percentual(s)); }},
        {"percent-encoded three times", [](const QString& s) { return percentual(percentual(percentual(s))); }},
        {"decimal references without \";\"", [](const QString& s) { return referencias(s, 10, {}, false); }},
        {"hexadecimal references without \";\"", [](const QString& s) { return referencias(s, 16, {}, false); }},
        {"zero-padded references without \";\"", [](const QString& s) { return referencias(s, 10, QStringLiteral("000"), false); }},
        {"its symbols as references without \";\"", [](const QString& s) { return referencias(s, 10, {}, true); }},
    };
    return formas;
}

} // namespace kavro::test
