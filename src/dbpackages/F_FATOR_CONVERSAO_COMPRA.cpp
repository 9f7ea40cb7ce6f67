/*
 * Forwards to the stock ledger's factor look-up, so an empty unit gives 1 and its exceptions reach
 * the caller.
 */
#include "dbpackages/F_FATOR_CONVERSAO_COMPRA.h"

#include "dbpackages/PKG_CONTA_CORRENTE_ESTOQUE.h"

namespace kavro::dbpackages {

double F_FATOR_CONVERSAO_COMPRA(const db::Database& db, double codigoMaterial, const QString& unidade)
{
    return PKG_CONTA_CORRENTE_ESTOQUE::FATOR_CONVERSAO(db, codigoMaterial, unidade);
}

} // namespace kavro::dbpackages
