/*
 * Finds the purchase unit in up to two reads: first the items of the orders linked to the invoice,
 * then, only when that gives no row, the material's own record.
 */
#include "dbpackages/F_UNIDADE_COMPRA.h"

#include "platform/db/Query.h"

namespace kavro::dbpackages {

QString F_UNIDADE_COMPRA(const db::Database& db, double sequencialNota, double codigoMaterial)
{
    db::Query pedido(db);
    // Orders are matched by year and number together. Items with a null unit are filtered out
    // here, so one of them cannot hide a later item that names its unit or block the fallback
    // below.
    pedido.sql() << "SELECT I.CODIGO_UNIDADE_MEDIDA"
                 << "  FROM KAVRO_MAT.ORDEM_COMPRA_ENTREGUE E, KAVRO_MAT.ITEM_COMPRA I"
                 << " WHERE I.ANO_ORDEM_COMPRA = E.ANO_ORDEM_COMPRA"
                 << "   AND I.NUMERO_ORDEM_COMPRA = E.NUMERO_ORDEM_COMPRA"
                 << "   AND E.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
                 << "   AND I.CODIGO_MATERIAL = :CODIGO_MATERIAL"
                 << "   AND I.CODIGO_UNIDADE_MEDIDA IS NOT NULL"
                 << " ORDER BY I.SEQUENCIAL_ITEM_COMPRA";
    pedido.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(sequencialNota);
    pedido.paramByName("CODIGO_MATERIAL").setAsFloat(codigoMaterial);
    pedido.open();
    // Several items may buy the material; only the first row in key order is read.
    if (!pedido.isEmpty())
        return pedido.field(0).asString();
    db::Query material(db);
    material.sql() << "SELECT CODIGO_UNIDADE_MEDIDA FROM KAVRO_MAT.MATERIAL WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL";
    material.paramByName("CODIGO_MATERIAL").setAsFloat(codigoMaterial);
    material.open();
    return material.isEmpty() ? QString() : material.field(0).asString();
}

} // namespace kavro::dbpackages
