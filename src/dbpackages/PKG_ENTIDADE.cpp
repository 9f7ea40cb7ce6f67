/*
 * Reads a party's phone with one query, testing for a row before the field, since an empty result
 * has no value to test.
 */
#include "dbpackages/PKG_ENTIDADE.h"

#include "dbpackages/Comandos.h"

namespace kavro::dbpackages::PKG_ENTIDADE {

QVariant TELEFONE_ENTIDADE(const db::Database& db, double idEntidade)
{
    auto q = consulta(db, "SELECT FONE FROM KAVRO_VEN.ENTIDADE WHERE ID_ENTIDADE = :ENTIDADE", {{"ENTIDADE", idEntidade}});
    if (q->isEmpty() || q->field(0).isNull())
        return {};
    return q->field(0).asString();
}

} // namespace kavro::dbpackages::PKG_ENTIDADE
