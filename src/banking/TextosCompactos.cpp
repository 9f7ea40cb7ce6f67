/*
 * Keeps an object's texts in one reference-counted block, and builds a new block whenever the
 * current one is shared, too small or has another number of fields. definir turns any Qt string
 * view into UTF-8 and passes the bytes to definirUtf8, which edits the block in place or rebuilds
 * it through montarBloco. copiar merges chosen fields of two objects and first tries to share a
 * block that already holds the result. A rebuild reads views into the old block, so substituir
 * releases that block only after the new one is complete. The functions at the end measure and cut
 * UTF-8 in UTF-16 units.
 */
#include "banking/TextosCompactos.h"

#include "platform/core/Exceptions.h"

#include <QLatin1StringView>
#include <QStringView>
#include <QUtf8StringView>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>

namespace kavro::banking {

std::size_t TextosCompactos::Bloco::tamanho(int campos, std::size_t capacidade) noexcept
{
    // Header, table of ends and text lie back to back: with an 8-byte header, 3 fields and 10
    // bytes of text need 8 + 6 + 10 = 24 bytes.
    return sizeof(Bloco) + sizeof(std::uint16_t) * static_cast<std::size_t>(campos) + capacidade;
}

TextosCompactos::Bloco* TextosCompactos::Bloco::criar(int campos, std::size_t capacidade)
{
    // The table and the text are left unwritten here; montarBloco has to fill every end before the
    // block is read.
    void* memoria = std::malloc(tamanho(campos, capacidade));
    if (!memoria)
        throw std::bad_alloc();
    auto* b = new (memoria) Bloco;
    // The one reference belongs to the caller. Relaxed order is enough because no other thread can
    // see the block yet.
    b->referencias.store(1, std::memory_order_relaxed);
    b->capacidade = static_cast<std::uint16_t>(capacidade);
    b->campos = static_cast<std::uint8_t>(campos);
    b->reservado = 0;
    return b;
}

void TextosCompactos::Bloco::liberar() noexcept
{
    // fetch_sub returns the count before the subtraction, so 1 means the last owner is leaving.
    // The acquire-release order makes the other owners' reads finish before the memory is freed.
    if (referencias.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        // The block was made by malloc and placement new, so it needs an explicit destructor call
        // and free; delete would not match.
        this->~Bloco();
        std::free(this);
    }
}

namespace {

[[noreturn]] void textoLongoDemais(std::size_t bytes)
{
    throw kavro::Error(QStringLiteral("Os textos do registro somam %1 bytes; o limite é %2")
                           .arg(bytes)
                           .arg(TextosCompactos::TamanhoMaximo));
}

// Copies a field's bytes; an empty one may have no storage at all (a null view), which memcpy may
// not be handed.
void copiaTextoCompacto(char* destino, std::string_view v)
{
    if (!v.empty())
        std::memcpy(destino, v.data(), v.size());
}

// Writes the fields of a new block: value(i) for i < campos.
template <class Valor>
TextosCompactos::Bloco* montarBloco(int campos, std::size_t total, Valor&& valor)
{
    // Checked before criar, because the capacity and the ends are 16 bits wide: a total of 65536
    // would be stored as 0.
    if (total > TextosCompactos::TamanhoMaximo)
        textoLongoDemais(total);
    auto* b = TextosCompactos::Bloco::criar(campos, total);
    std::size_t pos = 0;
    for (int i = 0; i < campos; ++i) {
        const std::string_view v = valor(i);
        copiaTextoCompacto(b->texto() + pos, v);
        pos += v.size();
        // Ends are cumulative, so an empty field repeats the end before it: "AB", "" and "C" give
        // 2, 2, 3.
        b->fins()[i] = static_cast<std::uint16_t>(pos);
    }
    return b;
}

// A UTF-8 text made on the stack when it is short.
class Utf8Temporario {
public:
    explicit Utf8Temporario(QAnyStringView valor)
    {
        valor.visit([this](auto v) { converter(v); });
    }
    explicit Utf8Temporario(QLatin1StringView v) { converter(v); }
    explicit Utf8Temporario(QUtf8StringView v) { converter(v); }
    explicit Utf8Temporario(QStringView v) { converter(v); }
    // The view may point at the caller's own bytes or at a buffer in this object, so both must
    // outlive its use.
    std::string_view view() const noexcept { return view_; }

private:
    void converter(QUtf8StringView v) { view_ = std::string_view(v.data(), static_cast<std::size_t>(v.size())); }

    void converter(QLatin1StringView v)
    {
        const char* p = v.data();
        const auto n = static_cast<std::size_t>(v.size());
        if (std::all_of(p, p + n, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
            view_ = std::string_view(p, n);
            return;
        }
        // A Latin-1 byte takes at most two bytes in UTF-8. For example 0xE9 becomes 0xC3 0xA9.
        char* destino = reservar(2 * n);
        std::size_t k = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const auto c = static_cast<unsigned char>(p[i]);
            if (c < 0x80) {
                destino[k++] = static_cast<char>(c);
            } else {
                destino[k++] = static_cast<char>(0xC0 | (c >> 6));
                destino[k++] = static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        view_ = std::string_view(destino, k);
    }

    void converter(QStringView v)
    {
        const char16_t* p = v.utf16();
        const auto n = static_cast<std::size_t>(v.size());
        // Three bytes per unit cover the worst case: a single unit needs at most three, and a
        // surrogate pair needs four for its two units.
        char* destino = reservar(3 * n);
        std::size_t k = 0;
        for (std::size_t i = 0; i < n; ++i) {
            char32_t c = p[i];
            if (c < 0x80) {
                destino[k++] = static_cast<char>(c);
                continue;
            }
            // The bound is tested before the next unit is read. D83D DE00 gives 0x10000 + 0xF400 +
            // 0x200 = 0x1F600, written below as F0 9F 98 80.
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (p[i + 1] - 0xDC00);
                ++i;
            } else if (c >= 0xD800 && c <= 0xDFFF) {
                c = 0xFFFD;
            }
            if (c < 0x800) {
                destino[k++] = static_cast<char>(0xC0 | (c >> 6));
            } else if (c < 0x10000) {
                destino[k++] = static_cast<char>(0xE0 | (c >> 12));
                destino[k++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            } else {
                destino[k++] = static_cast<char>(0xF0 | (c >> 18));
                destino[k++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                destino[k++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            }
            destino[k++] = static_cast<char>(0x80 | (c & 0x3F));
        }
        view_ = std::string_view(destino, k);
    }

    char* reservar(std::size_t n)
    {
        // n is the worst case and not the final length, so a UTF-16 text of 86 units (258 bytes)
        // goes to the heap even when it is plain ASCII.
        if (n <= sizeof(pilha_))
            return pilha_;
        grande_.resize(n);
        return grande_.data();
    }

    char pilha_[256];
    std::string grande_;
    std::string_view view_;
};

} // namespace

TextosCompactos::TextosCompactos(const TextosCompactos& outro) noexcept : bloco_(outro.bloco_)
{
    if (bloco_)
        bloco_->referencias.fetch_add(1, std::memory_order_relaxed);
}

TextosCompactos& TextosCompactos::operator=(const TextosCompactos& outro) noexcept
{
    // The new reference is taken before the old one is dropped; assigning an object to itself
    // would otherwise free the block it is about to keep.
    if (outro.bloco_)
        outro.bloco_->referencias.fetch_add(1, std::memory_order_relaxed);
    substituir(outro.bloco_);
    return *this;
}

TextosCompactos& TextosCompactos::operator=(TextosCompactos&& outro) noexcept
{
    // Without this test a move onto itself would release the block and leave the object empty.
    if (this != &outro) {
        substituir(outro.bloco_);
        outro.bloco_ = nullptr;
    }
    return *this;
}

TextosCompactos::~TextosCompactos()
{
    if (bloco_)
        bloco_->liberar();
}

void TextosCompactos::substituir(Bloco* novo) noexcept
{
    Bloco* antigo = bloco_;
    bloco_ = novo;
    if (antigo)
        antigo->liberar();
}

QString TextosCompactos::texto(int campo) const
{
    const std::string_view v = utf8(campo);
    return QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size()));
}

void TextosCompactos::definir(int campo, QAnyStringView valor)
{
    valor.visit([this, campo](auto v) {
        using Visao = decltype(v);
        if constexpr (std::is_same_v<Visao, QLatin1StringView> || std::is_same_v<Visao, QUtf8StringView>) {
            // Bytes of a file (Latin-1) that are ASCII, and UTF-8, are their own UTF-8.
            const auto* p = reinterpret_cast<const unsigned char*>(v.data());
            const auto n = static_cast<std::size_t>(v.size());
            unsigned char bitsAltos = 0;
            // ORing all bytes together tests the whole text at once: the result stays below 0x80
            // only when no byte has its high bit set.
            for (std::size_t i = 0; i < n; ++i)
                bitsAltos |= p[i];
            if (bitsAltos < 0x80 || std::is_same_v<Visao, QUtf8StringView>) {
                definirUtf8(campo, std::string_view(reinterpret_cast<const char*>(p), n));
                return;
            }
        }
        // Only UTF-16 text and Latin-1 text with accented characters get here. The converted bytes
        // live until definirUtf8 has copied them.
        const Utf8Temporario utf8(v);
        definirUtf8(campo, utf8.view());
    });
}

void TextosCompactos::definirUtf8(int campo, std::string_view valor)
{
    Q_ASSERT(campo >= 0 && campo < CamposMaximos);
    const std::string_view atual = utf8(campo);
    if (atual == valor)
        return;
    // The table grows to reach the field and does not shrink while any text is left: setting field
    // 5 in a block of 3 fields gives 6, with fields 3 and 4 empty.
    const int campos = std::max<int>(bloco_ ? bloco_->campos : 0, campo + 1);
    const std::size_t usados = bloco_ ? bloco_->usados() : 0;
    const std::size_t total = usados - atual.size() + valor.size();
    if (total == 0) {
        substituir(nullptr);
        return;
    }
    if (total > TamanhoMaximo)
        textoLongoDemais(total);

    Bloco* b = bloco_;
    // A value that views this same block would be shifted by the memmove below while still being
    // read, so it takes the rebuilding path.
    const bool deste = b && valor.data() >= b->texto() && valor.data() < b->texto() + b->capacidade;
    if (b && !deste && b->referencias.load(std::memory_order_acquire) == 1 && b->campos == campos
        && total <= b->capacidade) {
        // In place: move the fields after this one, write it, shift their ends.
        const std::size_t inicio = static_cast<std::size_t>(atual.data() - b->texto());
        const std::size_t fimAntigo = inicio + atual.size();
        // Source and target overlap, hence memmove. With "AB", "CD", "EF" and field 1 set to "X",
        // "EF" moves from 4 to 3 and the ends 2, 4, 6 become 2, 3, 5.
        std::memmove(b->texto() + inicio + valor.size(), b->texto() + fimAntigo, usados - fimAntigo);
        copiaTextoCompacto(b->texto() + inicio, valor);
        const int delta = static_cast<int>(valor.size()) - static_cast<int>(atual.size());
        for (int i = campo; i < campos; ++i)
            b->fins()[i] = static_cast<std::uint16_t>(b->fins()[i] + delta);
        return;
    }
    // The new value may point into the old block: read it before the old block is let go.
    substituir(montarBloco(campos, total, [&](int i) { return i == campo ? valor : utf8(i); }));
}

void TextosCompactos::copiar(const TextosCompactos& origem, std::uint32_t campos)
{
    if (this == &origem || bloco_ == origem.bloco_)
        return;
    if (!bloco_ && origem.bloco_) {
        // Into an object with no texts (a new title of a list): the source's block itself, when the
        // fields left out are empty in it too.
        bool foraVazios = true;
        // A source with fields 0 and 2 filled is shared for the mask 101 in binary, but not for
        // 001, which would bring field 2 along.
        for (int i = 0; i < origem.bloco_->campos && foraVazios; ++i)
            foraVazios = ((campos >> i) & 1u) || origem.bloco_->campo(i).empty();
        if (foraVazios) {
            *this = origem;
            return;
        }
    }
    const int n = std::max<int>(bloco_ ? bloco_->campos : 0, origem.bloco_ ? origem.bloco_->campos : 0);
    bool igualOrigem = true;  // the result holds exactly the source's texts
    bool igualDestino = true; // ... or exactly this object's
    for (int i = 0; i < n; ++i) {
        const bool copiado = (campos >> i) & 1u;
        // A difference in a copied field rules out this object's block, and one in a kept field
        // rules out the source's. Equal fields rule out neither.
        if (utf8(i) != origem.utf8(i))
            (copiado ? igualDestino : igualOrigem) = false;
    }
    if (igualDestino)
        return;
    if (igualOrigem) {
        *this = origem;
        return;
    }
    std::size_t total = 0;
    // These views point into the two existing blocks, which stay alive until montarBloco has
    // copied them.
    const auto valor = [&](int i) { return ((campos >> i) & 1u) ? origem.utf8(i) : utf8(i); };
    for (int i = 0; i < n; ++i)
        total += valor(i).size();
    substituir(total == 0 ? nullptr : montarBloco(n, total, valor));
}

std::size_t TextosCompactos::bytesAlocados() const noexcept
{
    return bloco_ ? Bloco::tamanho(bloco_->campos, bloco_->capacidade) : 0;
}

bool TextosCompactos::compartilhado() const noexcept
{
    return bloco_ && bloco_->referencias.load(std::memory_order_acquire) > 1;
}

void acrescentarUtf8(std::string& destino, QAnyStringView valor)
{
    const Utf8Temporario utf8(valor);
    destino.append(utf8.view());
}

std::size_t unidadesUtf16(std::string_view utf8) noexcept
{
    std::size_t n = 0;
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        // Continuation bytes are skipped, so each character counts once at its first byte: C3 A9
        // gives 1 and F0 9F 98 80 gives 2.
        if ((c & 0xC0) != 0x80)
            ++n;
        if (c >= 0xF0)
            ++n; // four bytes: a surrogate pair
    }
    return n;
}

std::string_view primeirasUnidades(std::string_view utf8, std::size_t unidades) noexcept
{
    std::size_t n = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const std::size_t custo = c >= 0xF0 ? 2 : 1;
        // With a limit of 2, "a" followed by a four-byte character stops here at 1 + 2 = 3 and
        // returns just "a".
        if (n + custo > unidades)
            break;
        n += custo;
        std::size_t tamanho = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // The minimum keeps the cut inside the text when its last character is incomplete.
        i = std::min(utf8.size(), i + tamanho);
    }
    return utf8.substr(0, i);
}

} // namespace kavro::banking
