#include "dbpackages/CUSTO_MEDIO.h"

#include "platform/db/Query.h"

namespace kavro::dbpackages {

double CUSTO_MEDIO(const db::Database& db, double codigoMaterial, const QDateTime& data, double codigoEmpresa)
{
    db::Query q(db);
    // From the material's items outward (IX_ITEM_ENTRADA_MATERIAL_CUSTO holds what is summed), each
    // item's invoice found by its key: a material has few items beside the company's invoices.
    q.sql() << "SELECT SUM(I.VALOR_TOTAL) VALOR, SUM(I.QUANTIDADE_UND) QUANTIDADE"
            << "  FROM KAVRO_MAT.ITEM_ENTRADA I"
            << " WHERE I.CODIGO_MATERIAL = :CODIGO_MATERIAL"
            << "   AND I.QUANTIDADE_UND > 0"
            << "   AND (SELECT N.CODIGO_EMPRESA FROM KAVRO_MAT.NOTA_ENTRADA N"
            << "         WHERE N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA"
            << "           AND N.DATA_ENTRADA <= :DATA"
            << "           AND COALESCE(N.SITUACAO, 'A') <> 'C') = :CODIGO_EMPRESA";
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
