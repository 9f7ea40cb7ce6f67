#pragma once
// ESC/P bytes of a dot-matrix job, for Epson-compatible 9- and 24-pin printers.
//
// Per job: ESC @ (reset), the line spacing (ESC 0 for 8 lpi, ESC 2 for 6 lpi), the page length in
// lines (ESC C n), no skip over the perforation (ESC O) and the default pitch: 10 cpi ESC P, 12 cpi
// ESC M, 15 cpi ESC g, 17 cpi ESC P SI, 20 cpi ESC M SI, 5 cpi ESC P ESC W 1.
// Per line: each piece at its absolute position (ESC $ nL nH, 1/60 inch from the left margin),
// wrapped in its style (bold ESC E / ESC F, italic ESC 4 / ESC 5, underline ESC - 1 / ESC - 0, a
// pitch of its own or double width, then the default pitch again); the line ends with CR LF.
// Per page: a form feed after its last line.
#include "platform/dotmatrix/DotMatrixJob.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace kavro::dotmatrix {

// The default code page, and the name that prints letters without their accents in plain ASCII.
inline constexpr const char* kDefaultCodePage = "CP850";
inline constexpr const char* kAsciiCodePage = "ASCII";

QByteArray toEscP(const DotMatrixJob& job, const QString& codePage = QString::fromLatin1(kDefaultCodePage));

// The commands that set a default pitch (after a reset), and the ones that wrap a text's style.
QByteArray pitchCommands(TSize size);
QByteArray styleOn(TSize pitch, TFonte style);
QByteArray styleOff(TSize pitch, TFonte style);

// Text in a single-byte code page that iconv knows ("CP850", "CP437", "CP860", "ISO-8859-1"), or
// "ASCII". A character the code page lacks prints without its accent, else as "?". Throws
// kavro::Error for a code page that is unknown or not of one byte a character.
class CodePage {
public:
    explicit CodePage(const QString& name);
    QByteArray encode(const QString& text);
    const QString& name() const { return name_; }

private:
    char encodeChar(char16_t c);
    QString name_;
    bool ascii_ = false;
    QHash<char16_t, char> cache_;       // characters beyond ASCII met so far
};

} // namespace kavro::dotmatrix
