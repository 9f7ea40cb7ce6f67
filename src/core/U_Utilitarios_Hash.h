#pragma once
// SHA-1 digest with its hexadecimal and base-64 forms (hash of the technical responsible of NF-e and CT-e).
#include <QString>
#include <array>
#include <cstdint>

namespace kavro::core {

using TDigestSha1 = std::array<std::uint8_t, 20>;

// SHA-1 of texto taken as one byte per character (the character's code; callers pass plain ASCII).
void calculaSha1(const QString& texto, TDigestSha1& digest);
// The 20 bytes as 40 lower-case hexadecimal characters.
QString sha1ParaHex(const TDigestSha1& digest);
// Each character as one byte, cut into groups of 6 bits from the first byte on, each written with the
// program's own alphabet "0-9A-Za-z+/"; the last group is filled with zero bits, no padding is added.
QString codificaBase64(const QString& texto);

} // namespace kavro::core
