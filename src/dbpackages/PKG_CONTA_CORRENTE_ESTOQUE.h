#pragma once
// KAVRO_MAT.PKG_CONTA_CORRENTE_ESTOQUE: quantities of the stock ledger.
#include "platform/db/Database.h"

#include <QString>

namespace kavro::dbpackages::PKG_CONTA_CORRENTE_ESTOQUE {

// FATOR_CONVERSAO(material, unidade): what one of the unit is in the material's stock unit
// (KAVRO_MAT.MATERIAL.CODIGO_UNIDADE_MEDIDA): 1 for that unit or an empty one, else the FATOR of
// KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO for the material and unit (units compared trimmed, in upper
// case). Raises DatabaseError for a material that does not exist and for a unit without a factor,
// rather than answer a factor of another unit. Reads only.
double FATOR_CONVERSAO(const db::Database& db, double codigoMaterial, const QString& unidade);

// QUANTIDADE_CONVERTIDA(material, quantidade, unidade): the quantity in the material's stock unit,
// quantidade times FATOR_CONVERSAO of the unit (its errors alike).
double QUANTIDADE_CONVERTIDA(const db::Database& db, double codigoMaterial, double quantidade, const QString& unidade);

} // namespace kavro::dbpackages::PKG_CONTA_CORRENTE_ESTOQUE
