/*
 * Counts the rows that name the account as their direct parent and reduces the count to 1 or 0,
 * without checking that the account itself exists.
 */
#include "dbpackages/PKG_CONTA_CONTABIL.h"

#include "dbpackages/Comandos.h"

namespace kavro::dbpackages::PKG_CONTA_CONTABIL {

double POSSUI_FILHOS(const db::Database& db, double codigoContaContabil)
{
    auto q = consulta(db, "SELECT COUNT(*) N FROM KAVRO_FIS.CONTA_CONTABIL WHERE ID_CONTA_CONTABIL_PAI = :CONTA",
                      {{"CONTA", codigoContaContabil}});
    return q->field(0).asFloat() > 0 ? 1 : 0;
}

} // namespace kavro::dbpackages::PKG_CONTA_CONTABIL
