#pragma once
// KAVRO_FIS.PKG_CTE: the CT-e package, as far as the library calls it.
#include "platform/db/Database.h"

#include <QStringList>
#include <QVariant>

namespace kavro::dbpackages::PKG_CTE {

// CANCELAR_CTE(id_cte, data_cancelamento, situacao): the database side of a CT-e cancellation. The
// freight and title work belongs to the database; the stand-in records the call (chamadasCancelamento)
// and writes the CT-e's cancellation date (a text "dd/MM/yyyy HH:mm:ss") and, for the state 'C' or 'G',
// that state. An id without a row touches nothing; commits nothing.
void CANCELAR_CTE(const db::Database& db, const QVariant& idCte, const QVariant& dataCancelamento, const QVariant& situacao);
QStringList chamadasCancelamento(const db::Database& db);

} // namespace kavro::dbpackages::PKG_CTE
