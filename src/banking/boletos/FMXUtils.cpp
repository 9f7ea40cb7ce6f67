/*
 * Converts text to and from hexadecimal, decodes the Unicode escapes of JSON text, and strips
 * quotes and accents. The functions keep no state and work on UTF-16 units, so characters beyond
 * U+FFFF need the surrogate handling seen below. Both decoders share one digit reader but treat
 * bad digits differently: pair decoding counts them as 0, escape decoding leaves the text as it
 * was.
 */
#include "banking/boletos/FMXUtils.h"

#include "platform/core/Windows1252.h"

namespace kavro::banking::boletos {

namespace {

int digitoHexFmx(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The four hexadecimal digits at i as a number; -1 when they are not four digits.
int unidadeHexFmx(const QString& s, qsizetype i)
{
    // Checked before any read, so a text cut off inside an escape gives -1 instead of an access
    // past its end.
    if (i + 4 > s.size())
        return -1;
    int v = 0;
    for (qsizetype k = i; k < i + 4; ++k) {
        const int d = digitoHexFmx(s.at(k));
        if (d < 0)
            return -1;
        v = v * 16 + d;
    }
    return v;
}

} // namespace

// The width varies: "é" gives "E9", but U+20AC gives the four digits "20AC".
QString TFMXUtils::StringToHex(const QString& S)
{
    QString r;
    r.reserve(S.size() * 2);
    for (const QChar c : S)
        r += QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
    return r;
}

QString TFMXUtils::HexToString(const QString& H)
{
    QString r;
    // A last digit without a partner is ignored.
    for (qsizetype i = 0; i + 1 < H.size(); i += 2) {
        const int alto = digitoHexFmx(H.at(i)), baixo = digitoHexFmx(H.at(i + 1));
        r += QChar(char16_t((alto < 0 ? 0 : alto) * 16 + (baixo < 0 ? 0 : baixo)));
    }
    return r.mid(1, 100);
}

QString TFMXUtils::ReplaceHexToString(const QString& H)
{
    QString r;
    r.reserve(H.size());
    for (qsizetype i = 0; i < H.size();) {
        const QChar c = H.at(i);
        if (c != u'\\' || i + 1 >= H.size()) {
            r += c;
            ++i;
            continue;
        }
        if (H.at(i + 1) != u'u') {
            // another escape ("\\", "\"", "\n"): kept whole, so an escaped backslash is not read
            // as the start of an escape
            r += c;
            r += H.at(i + 1);
            i += 2;
            continue;
        }
        const int u = unidadeHexFmx(H, i + 2);
        // Only the backslash is copied; the "u" and what follows are then read as ordinary text.
        if (u < 0) {
            r += c;
            ++i;
            continue;
        }
        if (u < 0x20 || u == '"' || u == '\\') {
            r += H.mid(i, 6);
            i += 6;
            continue;
        }
        // A pair takes two escapes of six characters, hence the 12; the length test must come
        // before the reads at i + 6 and i + 7.
        if (QChar::isHighSurrogate(char16_t(u)) && i + 12 <= H.size() && H.at(i + 6) == u'\\' && H.at(i + 7) == u'u') {
            const int baixo = unidadeHexFmx(H, i + 8);
            if (baixo >= 0 && QChar::isLowSurrogate(char16_t(baixo))) {
                r += QChar(char16_t(u));
                r += QChar(char16_t(baixo));
                i += 12;
                continue;
            }
        }
        if (QChar::isSurrogate(char16_t(u))) {
            // half a pair is no character: the escape stays
            r += H.mid(i, 6);
            i += 6;
            continue;
        }
        r += QChar(char16_t(u));
        i += 6;
    }
    return r;
}

QString TFMXUtils::ReplaceCommaText(const QString& ALista)
{
    QString r = ALista;
    return r.remove(u'"');
}

QString TFMXUtils::RemoveAcento(const QString& AInputString)
{
    // a character beyond U+FFFF (a surrogate pair) is one character: one "?"
    QString s = AInputString;
    // Each replacement shortens the text by one, so the size is read again on every pass.
    for (qsizetype i = 0; i + 1 < s.size(); ++i)
        if (s.at(i).isHighSurrogate() && s.at(i + 1).isLowSurrogate())
            s.replace(i, 2, QStringLiteral("?"));
    return semAcentos(s);
}

} // namespace kavro::banking::boletos
