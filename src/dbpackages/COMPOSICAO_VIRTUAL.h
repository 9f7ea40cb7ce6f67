#pragma once
// KAVRO_MAT.COMPOSICAO_VIRTUAL(codigo_material): 1 when the material is a virtual composition (a kit
// made only when shipped), else 0. No column of the schema says so, so the stand-in answers 0 for
// every material; the composed products of an order are then those marked ROMANEIO_COMPOSICAO.
#include "platform/db/Database.h"

namespace kavro::dbpackages {

int COMPOSICAO_VIRTUAL(const db::Database& db, double codigoMaterial);

} // namespace kavro::dbpackages
