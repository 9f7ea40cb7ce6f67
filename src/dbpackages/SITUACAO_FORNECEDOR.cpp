/*
 * Answers from one query in which the blocked flag overrides the stored situation; NVL makes a
 * Null flag count as not blocked.
 */
#include "dbpackages/SITUACAO_FORNECEDOR.h"

#include "dbpackages/Comandos.h"

namespace kavro::dbpackages {

QString SITUACAO_FORNECEDOR(const db::Database& db, double codigoFornecedor)
{
    auto q = consulta(db,
                      "SELECT CASE WHEN NVL(F.BLOQUEADO, 0) = 1 THEN 'B' ELSE F.SITUACAO END SITUACAO"
                      "  FROM KAVRO_MAT.FORNECEDOR F WHERE F.CODIGO_FORNECEDOR = :FORNECEDOR",
                      {{"FORNECEDOR", codigoFornecedor}});
    return q->isEmpty() ? QString() : q->field(0).asString();
}

} // namespace kavro::dbpackages
