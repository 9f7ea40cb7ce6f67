#pragma once
// SQL pieces that the purchase-order screens and rules share: the supplier group of a CNPJ and the
// index factor of an order's value.
#include "platform/db/SqlFragment.h"

#include <QString>

namespace kavro::core {

// A condition on the supplier alias `fornecedor` (KAVRO_MAT.FORNECEDOR, its CGC and CGC_MATRIZ): the
// supplier belongs to the group of the CNPJ bound to `parametro` (without the colon). The union of
// four sets: the suppliers of that CNPJ; those with the same head office as the supplier of that
// CNPJ; that head office itself; the branches whose head office is that CNPJ.
QString sqlGrupoFornecedor(db::SqlFragment fornecedor, db::SqlFragment parametro);

// The day's value of the order's index, as a factor of its amounts: 1 when the index has no value
// that day, or a value of 0. `valorIndice` is the alias of KAVRO_FIN.VALOR_INDICE joined by
// sqlJoinValorIndice.
QString sqlFatorIndice(db::SqlFragment valorIndice);
// LEFT JOIN of KAVRO_FIN.VALOR_INDICE `valorIndice` to the order alias `ordem` (its CODIGO_INDICE) on
// the date bound to `parametroData`.
QString sqlJoinValorIndice(db::SqlFragment ordem, db::SqlFragment valorIndice, db::SqlFragment parametroData);

} // namespace kavro::core
