/*
 * Creates the first batch of an inbound item after three look-ups, each of which can end the
 * routine before the insert: an existing batch, the item's quantity and the matching product.
 */
#include "dbpackages/PKG_LOTE_VALIDADE.h"

#include "dbpackages/Comandos.h"
#include "platform/db/Sequences.h"

namespace kavro::dbpackages::PKG_LOTE_VALIDADE {

void GERA_LOTE_VALIDADE(const db::Database& db, double sequencialItem, double codigoMaterial)
{
    // Checked first, so that a repeated call leaves the existing batches as they are and adds no
    // second one.
    auto existe = consulta(db, "SELECT 1 FROM KAVRO_MAT.LOTE_VALIDADE WHERE SEQUENCIAL_ITEM_ENTRADA = :ITEM", {{"ITEM", sequencialItem}});
    if (!existe->isEmpty())
        return;
    auto item = consulta(db, "SELECT QUANTIDADE_UND FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = :ITEM",
                         {{"ITEM", sequencialItem}});
    // A null or zero quantity stops here, so no batch of nothing is written.
    if (item->isEmpty() || item->field(0).isNull() || item->field(0).asFloat() == 0)
        return;
    auto produto = consulta(db,
                            "SELECT MIN(P.SEQUENCIAL_PRODUTO) FROM KAVRO_VEN.PRODUTO P, KAVRO_MAT.MATERIAL M"
                            " WHERE M.CODIGO_MATERIAL = :MATERIAL AND P.CODIGO_MATERIAL = M.CODIGO_MATERIAL"
                            "   AND P.CODIGO_UNIDADE_MEDIDA = M.CODIGO_UNIDADE_MEDIDA",
                            {{"MATERIAL", codigoMaterial}});
    // MIN without GROUP BY returns one row even when nothing matches, so a missing product shows
    // as null and not as an empty result.
    if (produto->field(0).isNull())
        return;
    executa(db,
            "INSERT INTO KAVRO_MAT.LOTE_VALIDADE (ID_LOTE_VALIDADE, SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_PRODUTO, QUANTIDADE)"
            " VALUES (:ID, :ITEM, :PRODUTO, :QUANTIDADE)",
            {{"ID", db::nextSequenceValue(db, "KAVRO_MAT.SQ_LOTE_VALIDADE")},
             {"ITEM", sequencialItem},
             {"PRODUTO", produto->field(0).asFloat()},
             {"QUANTIDADE", item->field(0).asFloat()}});
}

} // namespace kavro::dbpackages::PKG_LOTE_VALIDADE
