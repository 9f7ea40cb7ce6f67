/*
 * Counts the company's rows among the permitted ones and reduces the count to 1 or 0, so repeated
 * rows still answer 1.
 */
#include "dbpackages/PERMISSAO_EMPRESA.h"

#include "platform/db/Query.h"

namespace kavro::dbpackages {

double PERMISSAO_EMPRESA(const db::Database& db, double codigoEmpresa)
{
    db::Query q(db);
    q.sql() << "SELECT COUNT(*) N FROM KAVRO.EMPRESAS_PERMITIDAS EP WHERE EP.CODIGO_EMPRESA = :CODIGO_EMPRESA";
    q.paramByName("CODIGO_EMPRESA").setAsFloat(codigoEmpresa);
    q.open();
    return q.fieldByName("N").asFloat() > 0 ? 1 : 0;
}

} // namespace kavro::dbpackages
