#pragma once
// KAVRO_MAT.GERAR_NUMERO_NFE: the own numbers of the invoices a company issues itself.
#include "platform/db/Database.h"

#include <QString>

namespace kavro::dbpackages {

// GERAR_NUMERO_NFE(codigo_empresa, tipo_nota): the next number of the company's counter of that kind
// in KAVRO_MAT.NUMERACAO_NFE (ULTIMO_NUMERO + 1, written back); a company without a counter of the
// kind starts at 1. Kinds: "NE" (inbound invoice the plant issues), "NEP" (the same, of a rural
// producer), "DS" (return). Another kind raises.
// The counter table is locked for the caller's transaction (platform/db/TableLock.h), so two
// connections never get one number: while one connection's transaction holds it, another waits
// (bounded) and fails saying so when the wait runs out. Outside a transaction the call is a unit of
// work of its own: the number is taken and committed at once. A number taken in a transaction that
// rolls back is given again.
double GERAR_NUMERO_NFE(const db::Database& db, double codigoEmpresa, const QString& tipoNota);

} // namespace kavro::dbpackages
