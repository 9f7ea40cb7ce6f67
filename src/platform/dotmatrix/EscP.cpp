/*
 * Turns a composed job into one byte string for the printer. The job's default pitch is set once
 * at the top, and each piece is placed absolutely, switched to its style and switched back, so
 * that the next piece again starts from the default state. Text passes through a code page object
 * that remembers the characters it has already converted.
 */
#include "platform/dotmatrix/EscP.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Windows1252.h"

#include <cerrno>
#include <cmath>
#include <iconv.h>

namespace kavro::dotmatrix {

namespace {

constexpr char ESC = 0x1B;
constexpr char SI = 0x0F;    // condensed
constexpr char DC2 = 0x12;   // condensed off
constexpr char FF = 0x0C;

// Bytes are appended one at a time so that a parameter of 0, as in ESC W 0, is kept and not taken
// for the end of a string.
QByteArray esc(std::initializer_list<char> bytes)
{
    QByteArray out;
    out.append(ESC);
    for (char b : bytes)
        out.append(b);
    return out;
}

bool changesPitch(TFonte style) { return style & (TFonte(expandido) | comp12 | comp17 | comp20 | comp15); }

// When a style carries several pitches the first match in this order wins; with none of them the
// job's default pitch stays.
QByteArray basePitch(TFonte style, TSize pitch)
{
    if (style.testFlag(comp12))
        return pitchCommands(S12cpp);
    if (style.testFlag(comp17))
        return pitchCommands(S17cpp);
    if (style.testFlag(comp20))
        return pitchCommands(S20cpp);
    if (style.testFlag(comp15))
        return pitchCommands(S15cpp);
    return pitchCommands(pitch);
}

} // namespace

// These commands do not cancel a condensed or double-width mode already on. Callers that change
// the pitch inside a line send DC2 and ESC W 0 first.
QByteArray pitchCommands(TSize size)
{
    switch (size) {
    case S05cpp: return esc({'P'}) + esc({'W', 1});
    case S10cpp: return esc({'P'});
    case S12cpp: return esc({'M'});
    case S15cpp: return esc({'g'});
    case S17cpp: return esc({'P'}) + SI;
    case S20cpp: return esc({'M'}) + SI;
    }
    return esc({'P'});
}

QByteArray styleOn(TSize pitch, TFonte style)
{
    QByteArray out;
    if (style.testFlag(negrito))
        out += esc({'E'});
    if (style.testFlag(italico))
        out += esc({'4'});
    if (style.testFlag(sublinhado))
        out += esc({'-', 1});
    if (changesPitch(style)) {
        // With a default of S20cpp and the style comp12, ESC M alone would leave the text
        // condensed; DC2 ends that mode before the new pitch is set.
        out += DC2;
        out += esc({'W', 0});
        out += basePitch(style, pitch);
        // Double width goes on last, over the base pitch: expandido on a 10 cpi base prints at 5
        // cpi.
        if (style.testFlag(expandido))
            out += esc({'W', 1});
    }
    return out;
}

// Undoes styleOn in reverse order and must be given the same pitch and style.
QByteArray styleOff(TSize pitch, TFonte style)
{
    QByteArray out;
    if (changesPitch(style)) {
        out += DC2;
        out += esc({'W', 0});
        out += pitchCommands(pitch);
    }
    if (style.testFlag(sublinhado))
        out += esc({'-', 0});
    if (style.testFlag(italico))
        out += esc({'5'});
    if (style.testFlag(negrito))
        out += esc({'F'});
    return out;
}

CodePage::CodePage(const QString& name) : name_(name.trimmed().isEmpty() ? QString::fromLatin1(kDefaultCodePage) : name.trimmed())
{
    ascii_ = name_.compare(QLatin1String(kAsciiCodePage), Qt::CaseInsensitive) == 0;
    if (ascii_)
        return;
    // The converter is opened only to test the name, so an unknown code page fails here, before
    // any text is encoded.
    iconv_t cd = iconv_open(name_.toLatin1().constData(), "UTF-16LE");
    if (cd == iconv_t(-1))
        throw Error(QStringLiteral("Página de código \"%1\" desconhecida para a impressora matricial.").arg(name_));
    iconv_close(cd);
}

char CodePage::encodeChar(char16_t c)
{
    if (c < 0x80)
        return char(c);
    if (ascii_)
        return semAcentos(QString(QChar(c))).at(0).toLatin1();
    const auto found = cache_.constFind(c);
    if (found != cache_.constEnd())
        return *found;
    char result = 0;
    iconv_t cd = iconv_open(name_.toLatin1().constData(), "UTF-16LE");
    if (cd != iconv_t(-1)) {
        // iconv gets the UTF-16 unit low byte first, as "UTF-16LE" demands: U+00E7 is passed as E7
        // 00.
        char in[2] = {char(c & 0xFF), char(c >> 8)};
        char out[8];
        char* inPtr = in;
        char* outPtr = out;
        size_t inLeft = 2, outLeft = sizeof out;
        const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        iconv_close(cd);
        const size_t written = sizeof out - outLeft;
        // A failed conversion leaves result at 0 and takes the fallback below. More than one byte
        // is an error, since each character must fill one cell; "UTF-8" as the code page fails
        // here at its first accented letter.
        if (r != size_t(-1) && written == 1)
            result = out[0];
        else if (r != size_t(-1) && written > 1)
            throw Error(QStringLiteral("A página de código \"%1\" não é de um byte por caractere.").arg(name_));
    }
    if (result == 0)
        result = semAcentos(QString(QChar(c))).at(0).toLatin1();
    cache_.insert(c, result);
    return result;
}

QByteArray CodePage::encode(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text)
        out.append(encodeChar(c.unicode()));
    return out;
}

QByteArray toEscP(const DotMatrixJob& job, const QString& codePage)
{
    CodePage cp(codePage);
    const PageSettings& s = job.settings;
    QByteArray out;
    out.reserve(4096);
    out += esc({'@'});
    out += esc({s.lpp == Oito ? '0' : '2'});
    // The length counts lines of the spacing just set, so the spacing must go first: 96 lines at 8
    // lpi make 12 inches. The lower bound matters because ESC C 0 would start a length given in
    // inches.
    out += esc({'C', char(std::clamp(s.lines, 1, 127))});
    out += esc({'O'});
    out += pitchCommands(s.pitch);
    for (const JobPage& page : job.pages) {
        const ComposedPage composed(s, page);
        for (int line = 1; line <= composed.lastLine(); ++line) {
            for (const Piece& run : composed.pieces(line)) {
                const int n = int(std::lround(run.position));
                // The position is sent low byte first. Column 51 at 10 cpi lies 300 units from the
                // margin, sent as 44 and 1 (1 * 256 + 44).
                out += esc({'$', char(n & 0xFF), char((n >> 8) & 0xFF)});
                out += styleOn(s.pitch, run.style);
                out += cp.encode(run.text);
                out += styleOff(s.pitch, run.style);
            }
            // Lines without pieces send their CR LF too, which keeps later lines at their height.
            out += "\r\n";
        }
        out += FF;
    }
    return out;
}

} // namespace kavro::dotmatrix
