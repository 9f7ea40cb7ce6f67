/*
 * Builds the SQL that shows which inbound invoices received the material of a purchase order, and
 * the CASE expression that words an invoice's situation. montaNotasItemOrdemCompra embeds that
 * expression under the alias N, so the history uses the same captions as other callers of the
 * helper. It leaves the query closed; the caller binds the order year, order number and material
 * before opening it.
 */
#include "inbound/vinculos/HistoricoOrdemCompra.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace kavro::inbound {

// The WHEN order decides: a filled DATA_BAIXA_DIVERGENCIA wins over the situation letter, so a 'D'
// invoice with that date reads "FECHADA", not "DIVERGÊNCIAS". A null or unlisted letter also ends
// as "FECHADA".
QString sqlDescricaoSituacaoNota(const QString& alias)
{
    return QStringLiteral("CASE WHEN %1.DATA_BAIXA_DIVERGENCIA IS NOT NULL THEN 'FECHADA'"
                          " WHEN %1.SITUACAO = 'A' THEN 'ABERTA' WHEN %1.SITUACAO = 'D' THEN 'DIVERGÊNCIAS'"
                          " WHEN %1.SITUACAO = 'V' THEN 'ADVERTÊNCIAS' WHEN %1.SITUACAO = 'O' THEN 'AG. ANÁLISE'"
                          " WHEN %1.SITUACAO = 'L' THEN 'ANALISADO' WHEN %1.SITUACAO = 'C' THEN 'CANCELADA'"
                          " WHEN %1.SITUACAO = 'R' THEN 'DENEGADA' ELSE 'FECHADA' END")
        .arg(alias);
}

void montaNotasItemOrdemCompra(db::Query& q)
{
    q.close();
    q.sql().clear();
    // Quantity, unit and prices come from the order's item, not from what the invoice received.
    // The invoice's own items are tested only with EXISTS, so a material entered on three invoice
    // lines does not triple the row.
    q.sql() << "SELECT /*PRG #1754*/ N.SEQUENCIAL_NOTA_ENTRADA, MD.CODIGO CODIGO_MODELO_DOCUMENTO, N.ESPECIE, N.SERIE,"
            << "       N.NOTA_ENTRADA, N.DATA_EMISSAO, N.DATA_ENTRADA,"
            << "       " + sqlDescricaoSituacaoNota(QStringLiteral("N")) + " DESCRICAO_SITUACAO,"
            << "       N.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL RAZAO_SOCIAL_FORNECEDOR,"
            << "       I.QUANTIDADE, I.CODIGO_UNIDADE_MEDIDA, I.VALOR_UNITARIO, I.VALOR_TOTAL"
            << "  FROM KAVRO_MAT.ORDEM_COMPRA_ENTREGUE O"
            << "  JOIN KAVRO_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = O.SEQUENCIAL_NOTA_ENTRADA"
            << "  JOIN KAVRO_MAT.ITEM_COMPRA I ON I.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA"
            << "                              AND I.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA"
            << "                              AND I.CODIGO_MATERIAL = :CODIGO_MATERIAL"
            << "  LEFT JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR"
            << "  LEFT JOIN KAVRO_FIS.MODELO_DOCUMENTO_EFD MD ON MD.ID_MODELO_DOCUMENTO_EFD = N.ID_MODELO_DOCUMENTO_EFD"
            << " WHERE O.ANO_ORDEM_COMPRA = :ANO_ORDEM_COMPRA AND O.NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM_COMPRA"
            << "   AND EXISTS (SELECT 1 FROM KAVRO_MAT.ITEM_ENTRADA IE"
            << "                WHERE IE.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA"
            << "                  AND IE.CODIGO_MATERIAL = I.CODIGO_MATERIAL)"
            << " ORDER BY N.DATA_ENTRADA, N.SEQUENCIAL_NOTA_ENTRADA";
    q.readOnly = true;
}

} // namespace kavro::inbound
