#pragma once
// The text fields of one slip-engine object kept together in one block of UTF-8 text.
//
// A title carries about a hundred text fields of which a few dozen are ever filled; one QString each
// would cost 24 bytes even when empty. Here an object's fields share one heap block (none while all
// are empty), the block is shared by copies of the object until one side changes a field (copy on
// write, with an atomic count, as QString does), and a field written with the value it already holds
// changes nothing.
#include <QAnyStringView>
#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kavro::banking {

class TextosCompactos {
public:
    // The text of one object's fields together, in bytes of UTF-8.
    static constexpr std::size_t TamanhoMaximo = 65535;
    static constexpr int CamposMaximos = 32;

    TextosCompactos() noexcept = default;
    TextosCompactos(const TextosCompactos& outro) noexcept;
    TextosCompactos(TextosCompactos&& outro) noexcept : bloco_(outro.bloco_) { outro.bloco_ = nullptr; }
    TextosCompactos& operator=(const TextosCompactos& outro) noexcept;
    TextosCompactos& operator=(TextosCompactos&& outro) noexcept;
    ~TextosCompactos();

    // The field's bytes; valid until this object's fields change.
    std::string_view utf8(int campo) const noexcept;
    QString texto(int campo) const;
    bool vazio(int campo) const noexcept { return utf8(campo).empty(); }

    // Throws kavro::Error when the object's texts would pass TamanhoMaximo bytes.
    void definir(int campo, QAnyStringView valor);
    void definirUtf8(int campo, std::string_view valor);

    // The fields of `campos` (bit i: field i) take the values of `origem`; the others keep theirs.
    // Shares `origem`'s block when the result holds exactly its texts.
    void copiar(const TextosCompactos& origem, std::uint32_t campos);

    // Heap bytes of the block (without the allocator's own overhead); 0 when all fields are empty.
    std::size_t bytesAlocados() const noexcept;
    bool compartilhado() const noexcept;

    // The heap block: [header][std::uint16_t fim[campos]][text]; field i is text[fim[i-1] .. fim[i])
    // (fim[-1] = 0).
    struct Bloco {
        std::atomic<std::uint32_t> referencias;
        std::uint16_t capacidade; // bytes of text the block has room for
        std::uint8_t campos;      // fields in the table: the highest ever set + 1
        std::uint8_t reservado;

        std::uint16_t* fins() noexcept { return reinterpret_cast<std::uint16_t*>(this + 1); }
        const std::uint16_t* fins() const noexcept { return reinterpret_cast<const std::uint16_t*>(this + 1); }
        char* texto() noexcept { return reinterpret_cast<char*>(fins() + campos); }
        const char* texto() const noexcept { return reinterpret_cast<const char*>(fins() + campos); }
        std::size_t usados() const noexcept { return campos == 0 ? 0 : fins()[campos - 1]; }

        std::string_view campo(int i) const noexcept
        {
            if (i >= campos)
                return {};
            const std::uint16_t inicio = i == 0 ? 0 : fins()[i - 1];
            return {texto() + inicio, static_cast<std::size_t>(fins()[i] - inicio)};
        }

        static std::size_t tamanho(int campos, std::size_t capacidade) noexcept;
        static Bloco* criar(int campos, std::size_t capacidade);
        void liberar() noexcept;
    };

private:
    void substituir(Bloco* novo) noexcept;
    Bloco* bloco_ = nullptr;
};

inline std::string_view TextosCompactos::utf8(int campo) const noexcept
{
    return bloco_ ? bloco_->campo(campo) : std::string_view();
}

// UTF-8 of any Qt string view, appended to `destino` (Latin-1 bytes above 127 take two bytes, unpaired
// UTF-16 surrogates become U+FFFD).
void acrescentarUtf8(std::string& destino, QAnyStringView valor);

// UTF-16 units of a UTF-8 text (QString's length of the same text).
std::size_t unidadesUtf16(std::string_view utf8) noexcept;
// The first `unidades` UTF-16 units of a UTF-8 text (QString::left); a character of two units that
// would be cut in half is left out.
std::string_view primeirasUnidades(std::string_view utf8, std::size_t unidades) noexcept;

} // namespace kavro::banking
