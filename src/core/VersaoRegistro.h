#pragma once
// The row version of a table that sessions edit at the same time (VERSAO_REGISTRO): a modify
// written over another session's change is refused instead of silently replacing it.
//
// The dataset reads VERSAO_REGISTRO with the row; its modify statement adds versaoRegistroSet() to
// its SET list and versaoRegistroWhere() to its WHERE clause, so that a row changed since it was
// read is not written. confereVersaoRegistro, run before the post, gives the user the reason.
#include "platform/db/Query.h"

#include <QString>

namespace kavro::core {

// Tables with a row version and their keys (the only identifiers the check splices).
enum class TabelaVersionada { NotaEntrada, ItemEntrada, TituloPagar, TituloPagarModalidade };

// Before a modify of the dataset's current record: when the stored VERSAO_REGISTRO of the row (Null
// as 0) is above the one read (versions only grow; one below is this session's own write rolled
// back), or the row is gone, shows `mensagem` (error) and aborts (kavro::Abort),
// leaving the record in edit state with what was typed; otherwise the record's VERSAO_REGISTRO
// becomes the stored one plus 1, as the modify writes it. Inserts are not checked.
void confereVersaoRegistro(db::Query& registro, TabelaVersionada tabela, const QString& mensagem);

// "VERSAO_REGISTRO = NVL(VERSAO_REGISTRO, 0) + 1"
QString versaoRegistroSet();
// The row as it was read: its VERSAO_REGISTRO not above the one read (a dataset that does not read
// the column, :OLD_VERSAO_REGISTRO Null, is not guarded).
QString versaoRegistroWhere();

} // namespace kavro::core
