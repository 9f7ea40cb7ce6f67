#pragma once
// The update object of the invoice row (Upd_Nota_Entrada): the insert, modify and delete statements
// that write KAVRO_MAT.NOTA_ENTRADA from the row's fields of the same names.
#include "platform/db/UpdateSQL.h"

#include <QStringList>

namespace kavro::inbound {

// Insert: every column the workspace edits, the carrier, the divergence release columns and the two
// single-phase ICMS columns included, so a new invoice keeps them from its first save. Null amounts
// are stored as 0, a 0 supplier or client as Null, a Null "conferida" as "N".
QStringList sqlInsereNotaEntrada();
// Modify, by :OLD_SEQUENCIAL_NOTA_ENTRADA. SENHA, VOUCHER and VOUCHER_UTILIZADO are never rewritten;
// the stored access key stays when the category prints the invoice or the stored row was imported.
QStringList sqlAlteraNotaEntrada();
// Delete, by :OLD_SEQUENCIAL_NOTA_ENTRADA.
QStringList sqlExcluiNotaEntrada();

// Fills the three statements of an update object.
void montaUpdNotaEntrada(db::UpdateSQL& upd);

} // namespace kavro::inbound
