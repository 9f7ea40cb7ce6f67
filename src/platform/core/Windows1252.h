#pragma once
// Windows-1252, the Brazilian ANSI code page, in both directions, and the letters without their accents.
#include <QByteArray>
#include <QString>

namespace kavro {

// Whether the code page has the character.
bool inWindows1252(char32_t c);
// The bytes read back; "?" for the five bytes the code page leaves undefined.
QString fromWindows1252(const QByteArray& bytes);
// One byte a UTF-16 unit: a character the code page lacks goes without its accent (semAcentos), else "?".
QByteArray toWindows1252(const QString& text);

// The text with every letter's accent removed (NFKD), characters outside ASCII as "?".
QString semAcentos(const QString& text);

} // namespace kavro
