#pragma once
// KAVRO_VEN.PKG_CONTA_CORRENTE_PRODUTO: quantities of a product (a packaging of a material).
#include "platform/db/Database.h"

namespace kavro::dbpackages::PKG_CONTA_CORRENTE_PRODUTO {

// QUANTIDADE_CONVERTIDA(sequencial_produto, quantidade): the quantity, given in the product's unit
// (KAVRO_VEN.PRODUTO.CODIGO_UNIDADE_MEDIDA), in its material's stock unit: the stock ledger's
// PKG_CONTA_CORRENTE_ESTOQUE.QUANTIDADE_CONVERTIDA of the product's material and unit (its
// refusal of a unit without factor alike). DatabaseError for a product that does not exist. Reads only.
double QUANTIDADE_CONVERTIDA(const db::Database& db, double sequencialProduto, double quantidade);

} // namespace kavro::dbpackages::PKG_CONTA_CORRENTE_PRODUTO
