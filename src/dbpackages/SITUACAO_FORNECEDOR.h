#pragma once
// KAVRO_MAT.SITUACAO_FORNECEDOR: the situation of a supplier as the payables check it.
#include "platform/db/Database.h"

#include <QString>

namespace kavro::dbpackages {

// SITUACAO_FORNECEDOR(codigo_fornecedor): "B" while the supplier is blocked
// (KAVRO_MAT.FORNECEDOR.BLOQUEADO = 1), else its SITUACAO ("A" active, "I" inactive, ...); an empty
// text for a supplier that does not exist. Reads only.
QString SITUACAO_FORNECEDOR(const db::Database& db, double codigoFornecedor);

} // namespace kavro::dbpackages
