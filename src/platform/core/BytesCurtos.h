#pragma once
// A field's few bytes copied or filled in words, without a call to memcpy or memset for each field
// of a record (a bank file writes some thirty a title).
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kavro::bytes {

// n bytes from origem to destino (not overlapping).
inline void copiarCurto(char* destino, const char* origem, std::size_t n) noexcept
{
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 < n; i += 8)
            std::memcpy(destino + i, origem + i, 8);
        std::memcpy(destino + n - 8, origem + n - 8, 8);
    } else if (n >= 4) {
        std::uint32_t inicio, fim;
        std::memcpy(&inicio, origem, 4);
        std::memcpy(&fim, origem + n - 4, 4);
        std::memcpy(destino, &inicio, 4);
        std::memcpy(destino + n - 4, &fim, 4);
    } else if (n > 0) {
        destino[0] = origem[0];
        destino[n / 2] = origem[n / 2];
        destino[n - 1] = origem[n - 1];
    }
}

// n bytes of destino set to c.
inline void encherCurto(char* destino, std::size_t n, char c) noexcept
{
    const std::uint64_t x = 0x0101010101010101ULL * static_cast<unsigned char>(c);
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 < n; i += 8)
            std::memcpy(destino + i, &x, 8);
        std::memcpy(destino + n - 8, &x, 8);
    } else if (n >= 4) {
        std::memcpy(destino, &x, 4);
        std::memcpy(destino + n - 4, &x, 4);
    } else if (n > 0) {
        destino[0] = destino[n / 2] = destino[n - 1] = c;
    }
}

} // namespace kavro::bytes
