#pragma once
// TFMXUtils: the text helpers of the slip-registration messages (the body builders and the readers
// of the service's replies).
#include <QString>

namespace kavro::banking::boletos {

class TFMXUtils {
public:
    TFMXUtils() = delete;

    // Each character's code in upper-case hexadecimal digits, at least two per character.
    static QString StringToHex(const QString& S);
    // Each pair of hexadecimal digits of H becomes the character of that code; of the result the
    // first character is dropped and at most the next 100 remain ("00E9" gives "é").
    static QString HexToString(const QString& H);
    // The "\uXXXX" escapes of a JSON text decoded as JSON does (a surrogate pair is one character).
    // An escape whose character a JSON string must keep escaped (a control character, the double
    // quote, the backslash) stays as it is, and so does an escaped backslash followed by "u", so the
    // result is still JSON when the text was.
    static QString ReplaceHexToString(const QString& H);
    // The text without its double-quote characters.
    static QString ReplaceCommaText(const QString& ALista);
    // The text in US-ASCII: letters without their accents, any other character outside ASCII "?".
    static QString RemoveAcento(const QString& AInputString);
};

} // namespace kavro::banking::boletos
