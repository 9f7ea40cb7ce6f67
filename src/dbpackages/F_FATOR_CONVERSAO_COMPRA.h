#pragma once
// KAVRO_MAT.F_FATOR_CONVERSAO_COMPRA: the factor from a purchase unit to the material's stock unit.
#include "platform/db/Database.h"

#include <QString>

namespace kavro::dbpackages {

// F_FATOR_CONVERSAO_COMPRA(codigo_material, codigo_unidade_medida): the stock ledger's factor of the
// unit (PKG_CONTA_CORRENTE_ESTOQUE.FATOR_CONVERSAO: 1 for the material's own unit, else its
// conversion factor; DatabaseError for an unknown material or a unit without factor). Reads only.
double F_FATOR_CONVERSAO_COMPRA(const db::Database& db, double codigoMaterial, const QString& unidade);

} // namespace kavro::dbpackages
