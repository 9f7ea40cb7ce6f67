#pragma once
// The cost comparison of an inbound item: the amount the item should carry (its value net of its share
// of the invoice's discount, plus freight, expenses and the retained ST it adds) against the total of
// its cost distribution. The item save checks and the payable titles' divergence check both use it.
#include "platform/core/Arredondamento.h"
#include "platform/format/DisplayFormat.h"

#include <QString>

namespace kavro::inbound {

// The mask the warnings print both amounts with.
inline constexpr const char* kMascaraCustoItem = "##,###,###,##0.00";

// Equal when both agree to the cent: each is rounded to 2 decimals on its decimal value, halves away
// from zero (as the amounts print), so 0.1 + 0.2 agrees with 0.30.
inline bool custosItemConferem(double esperado, double distribuido)
{
    return Redonda(esperado, 2) == Redonda(distribuido, 2);
}

// An amount as the warnings print it ("1.234,56").
inline QString textoCustoItem(double valor) { return format::formatFloat(QString::fromLatin1(kMascaraCustoItem), valor); }

} // namespace kavro::inbound
