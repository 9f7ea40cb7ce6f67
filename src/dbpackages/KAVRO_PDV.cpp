/*
 * Delegates to the fiscal-document captions by leaving the type at its empty default.
 */
#include "dbpackages/KAVRO_PDV.h"

#include "dbpackages/KAVRO_NFE.h"

namespace kavro::dbpackages::KAVRO_PDV {

QVariant DESCRICAO_SITUACAO(const QVariant& situacao) { return KAVRO_NFE::DESCRICAO_SITUACAO(situacao); }

} // namespace kavro::dbpackages::KAVRO_PDV
