#pragma once
// KAVRO_NFE.PKG_ITEM_NOTA: the NF-e item package, as far as the library calls it. The generation of
// an NF-e item from a source item belongs to the database: the stand-in records each call on the
// session (see PKG_NOTA_FISCAL::chamadasGeracao) and touches no row.
#include "platform/db/Database.h"

#include <QVariant>

namespace kavro::dbpackages::PKG_ITEM_NOTA {

// GERAR_ITEM_NFE(id_item, origem, regerar): (re)generates the NF-e item of one source item of the
// origin. Records "GERAR_ITEM_NFE(<item>, <origem>, <regerar>)" and touches no row.
void GERAR_ITEM_NFE(const db::Database& db, const QVariant& idItem, const QVariant& origem, const QVariant& regerar);

} // namespace kavro::dbpackages::PKG_ITEM_NOTA
