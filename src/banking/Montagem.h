#pragma once
// A fixed-width text assembled in place: a free field, the digits a check digit is computed over, a
// bar code. Pieces are appended with the field fitter's rules (FormatarCampo); short texts stay on
// the stack, longer ones move to the heap.
#include "platform/core/BytesCurtos.h"
#include "platform/core/CheckDigits.h"

#include <QString>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <algorithm>

namespace kavro::banking {

namespace detalhe {
template <class Palavra>
Palavra palavraDe(const char* p) noexcept
{
    Palavra v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
// The top bit of each byte that is not an ASCII digit, and maybe of bytes above it: below a byte
// that is not a digit no borrow or carry reaches the others, so zero means all digits.
template <class Palavra>
Palavra naoDigitos(Palavra x) noexcept
{
    constexpr auto um = static_cast<Palavra>(0x0101010101010101ULL);
    return static_cast<Palavra>(((x - um * '0') | (x + um * 0x46)) & (um * 0x80));
}
} // namespace detalhe

// Whether every byte is an ASCII digit: eight bytes at a time, four for a shorter text (the two
// words overlapping).
inline bool soDigitosAscii(std::string_view valor) noexcept
{
    using detalhe::naoDigitos;
    using detalhe::palavraDe;
    const char* p = valor.data();
    const std::size_t n = valor.size();
    if (n >= 8) {
        std::uint64_t ruins = 0;
        for (std::size_t i = 0; i + 8 < n; i += 8)
            ruins |= naoDigitos(palavraDe<std::uint64_t>(p + i));
        return (ruins | naoDigitos(palavraDe<std::uint64_t>(p + n - 8))) == 0;
    }
    if (n >= 4)
        return (naoDigitos(palavraDe<std::uint32_t>(p)) | naoDigitos(palavraDe<std::uint32_t>(p + n - 4))) == 0;
    for (std::size_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(p[i] - '0') > 9)
            return false;
    return true;
}

// A value of ASCII digits (soDigitosAscii) fitted as FormatarCampo fits it to n places, right-aligned
// with zeros on the left, there being nothing to trim or clean: its rightmost n digits, zeros before.
[[gnu::always_inline]] inline void encaixarDigitos(std::string_view digitos, std::size_t n, char* destino) noexcept
{
    const std::size_t tomados = std::min(digitos.size(), n);
    bytes::encherCurto(destino, n - tomados, '0');
    bytes::copiarCurto(destino + (n - tomados), digitos.data() + (digitos.size() - tomados), tomados);
}

class Montagem {
public:
    Montagem() = default;
    Montagem(const Montagem&) = delete;
    Montagem& operator=(const Montagem&) = delete;

    std::string_view texto() const noexcept { return {dados(), tamanho_}; }
    std::size_t tamanho() const noexcept { return tamanho_; }
    char operator[](std::size_t i) const noexcept { return dados()[i]; }
    void limpar() noexcept { tamanho_ = 0; }
    QString paraQString() const { return QString::fromUtf8(dados(), static_cast<qsizetype>(tamanho_)); }

    // Valor/n: FormatarCampo to n characters, right-aligned, zeros on the left. A value of digits
    // (nothing to trim or clean) is fitted here: its rightmost n digits, zeros before them.
    Montagem& zeros(std::string_view valor, int n)
    {
        if (n <= 0 || !soDigitosAscii(valor))
            return campo(valor, n, false, '0');
        encaixarDigitos(valor, static_cast<std::size_t>(n), abrir(static_cast<std::size_t>(n)));
        return *this;
    }
    // FormatarCampo to n characters with the given alignment and filler.
    Montagem& campo(std::string_view valor, int n, bool alinharEsquerda, char preenchimento)
    {
        if (n > 0)
            AjustarCampo(valor, n, alinharEsquerda, preenchimento, abrir(static_cast<std::size_t>(n)));
        return *this;
    }
    // Bytes as they are (a literal, or a value taken as stored).
    Montagem& bruto(std::string_view valor)
    {
        bytes::copiarCurto(abrir(valor.size()), valor.data(), valor.size());
        return *this;
    }
    Montagem& caractere(char c)
    {
        *abrir(1) = c;
        return *this;
    }
    Montagem& digito(int d) { return caractere(static_cast<char>('0' + d)); }
    // Room for n more bytes, which the caller writes; voltarA(tamanho) gives them back.
    char* espaco(std::size_t n) { return abrir(n); }
    void voltarA(std::size_t tamanho) noexcept { tamanho_ = std::min(tamanho, tamanho_); }
    // The rightmost n digits of a number that is not negative, zeros on the left.
    Montagem& numero(std::uint64_t valor, int n)
    {
        char* p = abrir(static_cast<std::size_t>(n));
        for (int i = n - 1; i >= 0; --i, valor /= 10)
            p[i] = static_cast<char>('0' + valor % 10);
        return *this;
    }

private:
    static constexpr std::size_t NaPilha = 64;
    const char* dados() const noexcept { return naPilha_ ? pilha_ : grande_.data(); }
    [[gnu::always_inline]] char* abrir(std::size_t n)
    {
        const std::size_t novo = tamanho_ + n;
        if (naPilha_ && novo <= NaPilha) [[likely]]
            return pilha_ + std::exchange(tamanho_, novo);
        return abrirGrande(n);
    }
    [[gnu::noinline]] char* abrirGrande(std::size_t n)
    {
        const std::size_t novo = tamanho_ + n;
        if (naPilha_) {
            grande_.assign(pilha_, tamanho_);
            naPilha_ = false;
        }
        if (grande_.size() < novo)
            grande_.resize(std::max(novo, 2 * grande_.size()));
        return grande_.data() + std::exchange(tamanho_, novo);
    }

    char pilha_[NaPilha];
    std::size_t tamanho_ = 0;
    bool naPilha_ = true;
    std::string grande_;
};

} // namespace kavro::banking
