#pragma once
// KAVRO_MAT.CALCULA_VALOR_UNITARIO: the value of a material's items of an inbound invoice net of
// their share of the invoice's discount.
#include "platform/db/Database.h"

namespace kavro::dbpackages {

// CALCULA_VALOR_UNITARIO(sequencial_nota, material, desconto_nota, total_produtos): the sum of
// VALOR_TOTAL of the invoice's items of the material less desconto_nota times that sum over
// total_produtos (no discount share when total_produtos is 0 or less). Not rounded; the caller
// divides it by the quantity. 0 when the invoice has no item of the material. Reads only.
double CALCULA_VALOR_UNITARIO(const db::Database& db, double sequencialNota, double codigoMaterial, double descontoNota,
                              double totalProdutos);

} // namespace kavro::dbpackages
