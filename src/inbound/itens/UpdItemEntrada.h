#pragma once
// The update object of the invoice's item rows (Upd_Item_Entrada): the insert, modify and delete
// statements that write KAVRO_MAT.ITEM_ENTRADA from the row's fields of the same names.
//
// Amounts, quantities, rates and credit flags that the item editor may leave empty are written as 0;
// MOTREDADREM as 9 when empty; ALIQUOTA_ICMS_NFE and ALIQUOTA_IPI_NFE take the item's ICMS and IPI
// rates. SITUACAO_TRIBUTARIA_ICMS takes the ICMS CST on insert and keeps its own field on modify.
// The five release flags and LIBERA_VALOR_DESONERACAO are written from the fields the query reads
// them under (…1). SEQUENCIAL_MATERIAL is written on insert only, OPERACAO_ST_DIEF on modify only.
#include "platform/db/UpdateSQL.h"

#include <QStringList>

namespace kavro::inbound {

QStringList sqlInsereItemEntrada();
// Modify and delete by :OLD_SEQUENCIAL_ITEM_ENTRADA.
QStringList sqlAlteraItemEntrada();
QStringList sqlExcluiItemEntrada();

// Fills the three statements of an update object.
void montaUpdItemEntrada(db::UpdateSQL& upd);

} // namespace kavro::inbound
