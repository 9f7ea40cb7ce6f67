#pragma once
// KAVRO_MAT.F_UNIDADE_COMPRA: the unit a material of an inbound invoice was bought in.
#include "platform/db/Database.h"

#include <QString>

namespace kavro::dbpackages {

// F_UNIDADE_COMPRA(sequencial_nota, codigo_material): the CODIGO_UNIDADE_MEDIDA of the lowest-keyed
// item of the material (KAVRO_MAT.ITEM_COMPRA) on a purchase order linked to the invoice
// (KAVRO_MAT.ORDEM_COMPRA_ENTREGUE) that names one; else the material's own unit
// (KAVRO_MAT.MATERIAL); an empty text when neither is known. Reads only.
QString F_UNIDADE_COMPRA(const db::Database& db, double sequencialNota, double codigoMaterial);

} // namespace kavro::dbpackages
