#include "dbpackages/CUSTO_MEDIO.h"

#include "platform/db/Query.h"

namespace kavro::dbpackages {

double CUSTO_MEDIO(const db::Database& db, double codigoMaterial, const QDateTime& data, double codigoEmpresa)
{
    db::Query q(db);
    q.sql() << "SELECT SUM(I.VALOR_TOTAL) VALOR, SUM(I.QUANTIDADE_UND) QUANTIDADE"
            << "  FROM KAVRO_MAT.ITEM_ENTRADA I, KAVRO_MAT.NOTA_ENTRADA N"
            << " WHERE N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA"
            << "   AND I.CODIGO_MATERIAL = :CODIGO_MATERIAL"
            << "   AND N.CODIGO_EMPRESA = :CODIGO_EMPRESA"
            << "   AND N.DATA_ENTRADA <= :DATA"
            << "   AND COALESCE(N.SITUACAO, 'A') <> 'C'"
            << "   AND I.QUANTIDADE_UND > 0";
    q.paramByName("CODIGO_MATERIAL").setAsFloat(codigoMaterial);
    q.paramByName("CODIGO_EMPRESA").setAsFloat(codigoEmpresa);
    q.paramByName("DATA").setAsDate(data.date());
    q.open();
    const double quantidade = q.fieldByName("QUANTIDADE").asFloat();
    if (quantidade <= 0)
        return 0;
    return q.fieldByName("VALOR").asFloat() / quantidade;
}

} // namespace kavro::dbpackages
