#pragma once
// The weighted sums of the check-digit routines over digits (ASCII bytes or UTF-16 units), term by
// term, for any count (CheckDigits.cpp) and, unrolled with constant weights, for the counts of the
// bar code's fields. A character that is not a digit makes `invalidos` negative instead of
// branching, so that the caller looks again only to name it.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

namespace kavro::somas {

template <std::size_t N>
using Fixo = std::integral_constant<std::size_t, N>;

// The value of an ASCII byte or UTF-16 unit taken as a digit (outside 0..9 for anything else).
inline int valor(char c) noexcept
{
    return static_cast<unsigned char>(c) - '0';
}

inline int valor(char16_t c) noexcept
{
    return static_cast<int>(c) - '0';
}

// Flags a value outside 0..9: the sign bit of `invalidos` is set.
inline void marcar(int d, int& invalidos) noexcept
{
    invalidos |= d | (9 - d);
}

// One term of the modulo-10 sum: the digit, or the digits of its double (2 x 7 = 14 adds 5).
inline unsigned termo10(int d, bool dobra, int& invalidos) noexcept
{
    static constexpr unsigned char dobro[16] = {0, 2, 4, 6, 8, 1, 3, 5, 7, 9};
    marcar(d, invalidos);
    return dobra ? dobro[d & 15] : static_cast<unsigned>(d);
}

// Weight of the digit k places from the right with base 9: 2, 3, ..., 9, 2, ...
constexpr unsigned pesoBase9(std::size_t k) noexcept
{
    return static_cast<unsigned>(2 + k % 8);
}

inline unsigned termo11(int d, unsigned peso, int& invalidos) noexcept
{
    marcar(d, invalidos);
    return static_cast<unsigned>(d) * peso;
}

// Weights 2, 1, 2, ... from the rightmost digit.
// (The flags gather in a local: a store through `invalidos` could alias the characters and force
// every one to be read again.)
template <class Ch>
inline unsigned modulo10(const Ch* p, std::size_t n, int& invalidos) noexcept
{
    unsigned soma = 0;
    int ruins = 0;
    std::size_t i = n;
    for (; i >= 2; i -= 2) // from the right, a doubled digit and a plain one
        soma += termo10(valor(p[i - 1]), true, ruins) + termo10(valor(p[i - 2]), false, ruins);
    if (i == 1)
        soma += termo10(valor(p[0]), true, ruins);
    invalidos |= ruins;
    return soma;
}

template <class Ch, std::size_t... I>
inline unsigned modulo10(const Ch* p, std::index_sequence<I...>, int& invalidos) noexcept
{
    constexpr std::size_t n = sizeof...(I);
    int ruins = 0;
    const unsigned soma = (termo10(valor(p[I]), ((n - I) & 1u) != 0, ruins) + ...);
    invalidos |= ruins;
    return soma;
}

template <std::size_t N, class Ch>
inline unsigned modulo10(const Ch* p, Fixo<N>, int& invalidos) noexcept
{
    return modulo10(p, std::make_index_sequence<N>{}, invalidos);
}

// Weights 2, 3, ..., 9 from the rightmost digit, then 2 again.
template <class Ch>
inline unsigned modulo11Base9(const Ch* p, std::size_t n, int& invalidos) noexcept
{
    unsigned soma = 0;
    int ruins = 0;
    for (std::size_t i = 0; i < n; ++i)
        soma += termo11(valor(p[i]), pesoBase9(n - 1 - i), ruins);
    invalidos |= ruins;
    return soma;
}

template <class Ch, std::size_t... I>
inline unsigned modulo11Base9(const Ch* p, std::index_sequence<I...>, int& invalidos) noexcept
{
    constexpr std::size_t n = sizeof...(I);
    int ruins = 0;
    const unsigned soma = (termo11(valor(p[I]), pesoBase9(n - 1 - I), ruins) + ...);
    invalidos |= ruins;
    return soma;
}

template <std::size_t N, class Ch>
inline unsigned modulo11Base9(const Ch* p, Fixo<N>, int& invalidos) noexcept
{
    return modulo11Base9(p, std::make_index_sequence<N>{}, invalidos);
}

// ---- Eight ASCII bytes at a time, in a 64-bit word (byte i of the word: the i-th character) ----

constexpr std::uint64_t bytes(unsigned char b) noexcept
{
    return 0x0101010101010101ULL * b;
}

// The bytes whose bits are set in `bits` (bit i: byte i) as a mask of whole bytes.
constexpr std::uint64_t mascaraBytes(unsigned bits) noexcept
{
    std::uint64_t m = 0;
    for (int i = 0; i < 8; ++i)
        if ((bits >> i) & 1u)
            m |= 0xFFULL << (8 * i);
    return m;
}

inline std::uint64_t palavra(const char* p) noexcept
{
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    return v;
}

// The chosen bytes of x as digit values, the others as zeros; a chosen byte that is not an ASCII
// digit sets the top bit of a byte of `ruins` (the values are then of no use).
inline std::uint64_t valoresPalavra(std::uint64_t x, std::uint64_t escolhidos, std::uint64_t& ruins) noexcept
{
    x = (x & escolhidos) | (bytes('0') & ~escolhidos);
    ruins |= ((x - bytes('0')) | (x + bytes(0x46))) & bytes(0x80);
    return x - bytes('0');
}

// The modulo-10 terms of digit values (doubled where `dobra`), summed.
inline unsigned termos10Palavra(std::uint64_t d, std::uint64_t dobra) noexcept
{
    const std::uint64_t cincoOuMais = ((d + bytes(0x7B)) >> 7) & bytes(1);
    const std::uint64_t dobrados = (d << 1) - cincoOuMais * 9; // the digits of 2d: 2d - 9 from 5 on
    const std::uint64_t termos = (dobrados & dobra) | (d & ~dobra);
    return static_cast<unsigned>((termos * bytes(1)) >> 56);
}

// 10 - sum mod 10, 10 giving 0.
constexpr int digitoModulo10(unsigned soma) noexcept
{
    return static_cast<int>((10 - soma % 10) % 10);
}

// 11 - remainder, 10 and 11 giving 0.
constexpr int digitoModulo11(unsigned resto) noexcept
{
    return resto <= 1 ? 0 : static_cast<int>(11 - resto);
}

// The bar code's general digit over its other 43 digits: a 0 is written as 1.
constexpr int digitoGeral(unsigned soma) noexcept
{
    const int digito = digitoModulo11(soma % 11);
    return digito == 0 ? 1 : digito;
}

} // namespace kavro::somas
