#include "dbpackages/CUSTO_MEDIO.h"

#include "platform/db/Query.h"

namespace kavro::dbpackages {

namespace {

// The items that count for a material's average: a positive quantity, on an invoice of the company
// that entered up to the day and is not cancelled.
const char* const kItensQueContam[] = {"   AND I.QUANTIDADE_UND > 0",
                                       "   AND (SELECT N.CODIGO_EMPRESA FROM KAVRO_MAT.NOTA_ENTRADA N",
                                       "         WHERE N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA",
                                       "           AND N.DATA_ENTRADA <= :DATA",
                                       "           AND COALESCE(N.SITUACAO, 'A') <> 'C') = :CODIGO_EMPRESA"};

double media(double valor, double quantidade) { return quantidade <= 0 ? 0 : valor / quantidade; }

} // namespace

double CUSTO_MEDIO(const db::Database& db, double codigoMaterial, const QDateTime& data, double codigoEmpresa)
{
    db::Query q(db);
    // From the material's items outward (IX_ITEM_ENTRADA_MATERIAL_CUSTO holds what is summed), each
    // item's invoice found by its key: a material has few items beside the company's invoices.
    q.sql() << "SELECT SUM(I.VALOR_TOTAL) VALOR, SUM(I.QUANTIDADE_UND) QUANTIDADE"
            << "  FROM KAVRO_MAT.ITEM_ENTRADA I"
            << " WHERE I.CODIGO_MATERIAL = :CODIGO_MATERIAL";
    for (const char* linha : kItensQueContam)
        q.sql() << linha;
    q.paramByName("CODIGO_MATERIAL").setAsFloat(codigoMaterial);
    q.paramByName("CODIGO_EMPRESA").setAsFloat(codigoEmpresa);
    q.paramByName("DATA").setAsDate(data.date());
    q.open();
    return media(q.fieldByName("VALOR").asFloat(), q.fieldByName("QUANTIDADE").asFloat());
}

std::map<double, double> CUSTO_MEDIO_ITENS_NOTA(const db::Database& db, double sequencialNota, const QDateTime& data,
                                                double codigoEmpresa)
{
    db::Query q(db);
    // The same sums, one group a material of the invoice, each reached through the material's index
    // as the single figure is; a material no item counts for sums nothing.
    q.sql() << "SELECT X.CODIGO_MATERIAL, SUM(I.VALOR_TOTAL) VALOR, SUM(I.QUANTIDADE_UND) QUANTIDADE"
            << "  FROM (SELECT DISTINCT CODIGO_MATERIAL FROM KAVRO_MAT.ITEM_ENTRADA"
            << "         WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA AND CODIGO_MATERIAL IS NOT NULL) X"
            << "  LEFT JOIN KAVRO_MAT.ITEM_ENTRADA I ON I.CODIGO_MATERIAL = X.CODIGO_MATERIAL";
    for (const char* linha : kItensQueContam)
        q.sql() << linha;
    q.sql() << " GROUP BY X.CODIGO_MATERIAL";
    q.paramByName("NOTA").setAsFloat(sequencialNota);
    q.paramByName("CODIGO_EMPRESA").setAsFloat(codigoEmpresa);
    q.paramByName("DATA").setAsDate(data.date());
    q.open();
    std::map<double, double> custos;
    for (q.first(); !q.eof(); q.next())
        custos[q.fieldByName("CODIGO_MATERIAL").asFloat()] = media(q.fieldByName("VALOR").asFloat(), q.fieldByName("QUANTIDADE").asFloat());
    return custos;
}

} // namespace kavro::dbpackages
