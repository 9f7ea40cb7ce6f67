#pragma once
// A fixed-width text assembled in place: a free field, the digits a check digit is computed over, a
// bar code. Pieces are appended with the field fitter's rules (FormatarCampo); short texts stay on
// the stack, longer ones move to the heap.
#include "platform/core/BytesCurtos.h"
#include "platform/core/CheckDigits.h"

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <algorithm>

namespace kavro::banking {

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
        if (n <= 0 || !soDigitos(valor))
            return campo(valor, n, false, '0');
        const auto tamanho = static_cast<std::size_t>(n);
        const std::size_t tomados = std::min(valor.size(), tamanho);
        char* p = abrir(tamanho);
        bytes::encherCurto(p, tamanho - tomados, '0');
        bytes::copiarCurto(p + (tamanho - tomados), valor.data() + (valor.size() - tomados), tomados);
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
    static bool soDigitos(std::string_view valor) noexcept
    {
        for (const char c : valor)
            if (static_cast<unsigned char>(c - '0') > 9)
                return false;
        return true;
    }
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
