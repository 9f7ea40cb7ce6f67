/*
 * Hashes text to a 20-byte digest and writes bytes as text; calculaSha1 fills the array that
 * sha1ParaHex reads, while codificaBase64 works directly on a string's characters.
 */
#include "core/U_Utilitarios_Hash.h"

#include <QCryptographicHash>

namespace kavro::core {

void calculaSha1(const QString& texto, TDigestSha1& digest)
{
    const QByteArray bytes = QCryptographicHash::hash(texto.toLatin1(), QCryptographicHash::Sha1);
    std::copy(bytes.cbegin(), bytes.cend(), digest.begin());
}

QString sha1ParaHex(const TDigestSha1& digest)
{
    static const char hex[] = "0123456789abcdef";
    QString r;
    r.reserve(40);
    for (const std::uint8_t b : digest) {
        r += QLatin1Char(hex[b >> 4]);
        r += QLatin1Char(hex[b & 0x0F]);
    }
    return r;
}

QString codificaBase64(const QString& texto)
{
    static const char alfabeto[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+/";
    QString r;
    r.reserve((texto.size() * 8 + 5) / 6);
    unsigned acumulado = 0;
    int bits = 0;
    for (const QChar c : texto) {
        acumulado = (acumulado << 8) | (c.unicode() & 0xFF);
        bits += 8;
        // "a" is 01100001: 011000 gives index 24, "O", and the two bits left over become 010000
        // below, index 16, "G".
        while (bits >= 6) {
            bits -= 6;
            r += QLatin1Char(alfabeto[(acumulado >> bits) & 0x3F]);
        }
        // Drops the bits already written, so at most 4 remain before the next shift.
        acumulado &= (1u << bits) - 1;
    }
    if (bits > 0)
        r += QLatin1Char(alfabeto[(acumulado << (6 - bits)) & 0x3F]);
    return r;
}

} // namespace kavro::core
