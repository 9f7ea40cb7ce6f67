#pragma once
// KAVRO_MAT.PKG_VENCIMENTOS_NOTA: the part of a title of another origin (an advance, a contract's
// instalment) that an inbound invoice consumes (KAVRO_MAT.VENCIMENTOS_NOTA). The screens only link
// the title to the invoice (its SEQUENCIAL_NOTA_ENTRADA) and call this right after.
#include "platform/db/Database.h"

namespace kavro::dbpackages::PKG_VENCIMENTOS_NOTA {

// VINCULA_TITULO(sequencial_nota, sequencial_titulo): writes the invoice's row of the title (a row
// written before is replaced): VALOR_PAGO = what is still open of the title (its VALOR less what the
// rows of other invoices consume) but no more than what the invoice still lacks (its VALOR_TOTAL less
// what its rows of other titles consume), never below 0, to the cent; CODIGO_FORNECEDOR and
// DATA_VENCIMENTO of the title. A title or an invoice that does not exist writes nothing. Does not
// commit.
void VINCULA_TITULO(const db::Database& db, double sequencialNota, double sequencialTitulo);

} // namespace kavro::dbpackages::PKG_VENCIMENTOS_NOTA
