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

// DESFATURAR_CTE(id_viagem, id_cte) and DESFATURAR_CTE_ROMANEIO(sequencial_romaneio, id_cte): the undo of
// a CT-e's invoicing, by its trip or by the load list of its invoices. The titles and the freight entries
// belong to the database; the stand-in records the call (chamadasDesfaturamento), removes the CT-e's
// receivable-title links and its outbound invoice. A CT-e without a row raises; commits nothing.
void DESFATURAR_CTE(const db::Database& db, const QVariant& idViagem, const QVariant& idCte);
void DESFATURAR_CTE_ROMANEIO(const db::Database& db, const QVariant& sequencialRomaneio, const QVariant& idCte);
QStringList chamadasDesfaturamento(const db::Database& db);

// GERAR_NOTA_ENTRADA_CARTA_FRETE(id_cte): the inbound invoice of the CT-e's freight letter (the freight
// owed to the subcontractor). The invoice's items, taxes and titles belong to the database; the
// stand-in inserts the invoice's row (KAVRO_MAT.SQ_NOTA_ENTRADA, the CT-e's company, the letter in
// SEQUENCIAL_CARTA_FRETE) and records nothing else. A CT-e without a letter raises; commits nothing.
void GERAR_NOTA_ENTRADA_CARTA_FRETE(const db::Database& db, const QVariant& idCte);

} // namespace kavro::dbpackages::PKG_CTE
