/*
 * Converts text between UTF-16 and Windows-1252. Both directions share one table for 0x80 to 0x9F,
 * since the other codes have the same number in both sets. Writing falls back on the accent
 * removal for what the table lacks, so output always has one byte per UTF-16 unit.
 */
#include "platform/core/Windows1252.h"

namespace kavro {

namespace {
// 0x80 to 0x9F of Windows-1252; 0 where the code page has no character.
constexpr char16_t kFaixa80Windows1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                              0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                              0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                              0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The byte of c, or 0 when the code page lacks it.
char byteWindows1252(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < 32; ++i)
        if (kFaixa80Windows1252[i] != 0 && kFaixa80Windows1252[i] == c)
            return char(0x80 + i);
    return 0;
}
} // namespace

QString semAcentos(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            out.append(c);
            continue;
        }
        // The decomposition puts the base letter before its marks: "ç" becomes "c" plus a cedilla,
        // and "c" is kept. Only the first printable ASCII character is taken, so one unit in gives
        // one unit out.
        const QString plain = QString(c).normalized(QString::NormalizationForm_KD);
        QChar kept = u'?';
        for (const QChar p : plain)
            if (p.unicode() < 0x80 && p.unicode() >= 0x20) {
                kept = p;
                break;
            }
        out.append(kept);
    }
    return out;
}

// The range is tested before the narrowing cast, or U+10041 would be cut to 0x0041 and pass as
// "A".
bool inWindows1252(char32_t c) { return c < 0x80 || (c <= 0xFFFF && byteWindows1252(char16_t(c)) != 0); }

QString fromWindows1252(const QByteArray& bytes)
{
    QString texto;
    texto.reserve(bytes.size());
    for (const char b : bytes) {
        // A plain char may be signed; without the cast, bytes from 0x80 up could turn negative and
        // miss the table.
        const auto c = static_cast<unsigned char>(b);
        if (c >= 0x80 && c <= 0x9F)
            texto += kFaixa80Windows1252[c - 0x80] ? QChar(kFaixa80Windows1252[c - 0x80]) : QChar(u'?');
        else
            texto += QChar(char16_t(c));
    }
    return texto;
}

QByteArray toWindows1252(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        char b = byteWindows1252(c.unicode());
        // U+0000 also yields byte 0, as a real answer, so only other characters take the fallback.
        if (b == 0 && c.unicode() != 0)
            b = semAcentos(QString(c)).at(0).toLatin1();
        out.append(b);
    }
    return out;
}

} // namespace kavro
