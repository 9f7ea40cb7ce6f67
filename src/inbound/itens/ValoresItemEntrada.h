#pragma once
// The value panel of an inbound item: the item total from unit value, quantity and discount; the total
// with IPI and ST; the unit value from the goods value; the stock quantity in the material's unit.
#include "platform/db/Query.h"

namespace kavro::inbound {

// Valor_Total_Item: total := Redonda(unit value x quantity, 2); a discount above it is refused with a
// warning and zeroed (True: the discount edit takes the focus); the goods value := total less the
// discount (the percentage's when set), left as it is when the total is 0.
bool Valor_Total_Item(db::Query& item);
// Valor_Total: VALOR_TOTAL := goods value + IPI value + ICMS ST value.
void Valor_Total(db::Query& item);
// Valor_Unitario_Item: a positive goods value gives the unit value back when none is set; with a
// purchase quantity of 0 the unit value is left as it is.
void Valor_Unitario_Item(db::Query& item);
// The stock quantity of the purchase quantity: QUANTIDADE_CONVERSAO times the material's factor of
// the purchase unit (KAVRO_MAT.F_FATOR_CONVERSAO_COMPRA); its error for a unit without factor passes.
double quantidadeEstoqueItem(const db::Database& base, const db::Query& item);

} // namespace kavro::inbound
