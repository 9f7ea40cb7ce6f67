#pragma once
// KAVRO_VEN.PKG_ENTIDADE: the parties' registry.
#include "platform/db/Database.h"

#include <QVariant>

namespace kavro::dbpackages::PKG_ENTIDADE {

// TELEFONE_ENTIDADE(id_entidade): the entity's phone (FONE of KAVRO_VEN.ENTIDADE) as the entity
// holds it; Null for an unknown entity or one without a phone. Reads only.
QVariant TELEFONE_ENTIDADE(const db::Database& db, double idEntidade);

} // namespace kavro::dbpackages::PKG_ENTIDADE
