// The slips' title list: the titles of a remittance or a print run, by position.
#include "banking/gbCobranca.h"

#include "platform/core/Exceptions.h"

#include <QtGlobal>

#include <functional>
#include <typeinfo>

namespace kavro::banking {

void TgbTituloList::verificaIndice(int Index, int limite) const
{
    if (Index < 0 || Index > limite)
        throw kavro::Error(QStringLiteral("Índice da lista fora dos limites (%1)").arg(Index));
}

int TgbTituloList::Add(const TgbTitulo& ATitulo)
{
    itens_.emplace_back().Assign(ATitulo);
    return Count() - 1;
}

void TgbTituloList::Insert(int Index, TgbTitulo&& ATitulo)
{
    verificaIndice(Index, Count());
    itens_.insert(itens_.begin() + Index, std::move(ATitulo));
}

void TgbTituloList::SetItem(int Index, TgbTitulo&& ATitulo)
{
    verificaIndice(Index, Count() - 1);
    itens_[static_cast<std::size_t>(Index)] = std::move(ATitulo);
}

TgbTitulo& TgbTituloList::GetItem(int Index)
{
    verificaIndice(Index, Count() - 1);
    return itens_[static_cast<std::size_t>(Index)];
}

const TgbTitulo& TgbTituloList::GetItem(int Index) const
{
    verificaIndice(Index, Count() - 1);
    return itens_[static_cast<std::size_t>(Index)];
}

int TgbTituloList::IndexOf(const TgbTitulo* ATitulo) const
{
    // Only the address of an item of this list is one of its items.
    const auto* inicio = itens_.data();
    if (!ATitulo || itens_.empty() || std::less<const TgbTitulo*>()(ATitulo, inicio)
        || !std::less<const TgbTitulo*>()(ATitulo, inicio + itens_.size()))
        return -1;
    return static_cast<int>(ATitulo - inicio);
}

int TgbTituloList::Remove(const TgbTitulo* ATitulo)
{
    const int i = IndexOf(ATitulo);
    if (i >= 0)
        itens_.erase(itens_.begin() + i);
    return i;
}

int TgbTituloList::FindInstanceOf(const std::type_info& AClass, bool AExact, int AStartAt) const
{
    Q_UNUSED(AExact); // an item is exactly a TgbTitulo, which derives from no other title class
    if (AClass != typeid(TgbTitulo) || AStartAt >= Count())
        return -1;
    return qMax(0, AStartAt);
}

} // namespace kavro::banking
