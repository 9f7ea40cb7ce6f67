#pragma once
// The fixed assets a new inbound item makes (its category controls assets with operation "A" or
// "T"): the package's assets renewed from the item's row and coded from CODIGO_BEM_INICIAL.
#include "platform/db/Database.h"
#include "platform/db/Query.h"

namespace kavro::inbound {

// GERA_ITEM_ENTRADA_BEM, EXCLUIR_BEM, then INCLUIR_BEM with the free code: CODIGO_BEM_INICIAL, or
// the highest code plus 1 when another item's asset holds it. One unit of work (a savepoint inside
// the caller's) under the exclusive lock of KAVRO_FIS.BEM, so a second session saving at once waits,
// bounded, and reads the new highest code. Answers the code the assets start from.
double geraBensItemNovo(const db::Database& base, const db::Query& item);

} // namespace kavro::inbound
