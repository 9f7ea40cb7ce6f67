/*
 * Nets a material's item value on one invoice of its proportional part of the discount, from one
 * summing query.
 */
#include "dbpackages/CALCULA_VALOR_UNITARIO.h"

#include "dbpackages/Comandos.h"

namespace kavro::dbpackages {

double CALCULA_VALOR_UNITARIO(const db::Database& db, double sequencialNota, double codigoMaterial, double descontoNota,
                              double totalProdutos)
{
    auto q = consulta(db,
                      "SELECT COALESCE(SUM(VALOR_TOTAL), 0) VALOR FROM KAVRO_MAT.ITEM_ENTRADA"
                      " WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA AND CODIGO_MATERIAL = :MATERIAL",
                      {{"NOTA", sequencialNota}, {"MATERIAL", codigoMaterial}});
    // An aggregate without GROUP BY answers exactly one row, so this field exists even without
    // items.
    const double valor = q->field(0).asFloat();
    if (totalProdutos <= 0)
        return valor;
    // Items of 200 in products of 1000, discount 50: 200 - 50 * 200 / 1000 = 190.
    return valor - descontoNota * valor / totalProdutos;
}

} // namespace kavro::dbpackages
