/*
 * Answers in one query which resolved occurrences of an invoice still hold undecided items, as
 * text ready to show.
 */
#include "dbpackages/PKG_NOTA_ENTRADA_OCORR_ITEM.h"

#include "dbpackages/Comandos.h"

#include <QStringList>

namespace kavro::dbpackages::PKG_NOTA_ENTRADA_OCORR_ITEM {

QString VERIFICA_OCORRENCIA_PENDENTE(const db::Database& db, double sequencialNota)
{
    // DISTINCT keeps an occurrence with several open items from being listed twice. COALESCE turns
    // a null SITUACAO into "P"; left null, NOT IN would not be true and the item would be missed.
    auto q = consulta(db,
                      "SELECT DISTINCT OC.ID_NOTA_ENTRADA_OCORRENCIA ID"
                      "  FROM KAVRO_MAT.NOTA_ENTRADA_OCORRENCIA OC, KAVRO_MAT.NOTA_ENTRADA_OCORR_ITEM OI"
                      " WHERE OC.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND OC.SITUACAO = 'R'"
                      "   AND OI.ID_NOTA_ENTRADA_OCORRENCIA = OC.ID_NOTA_ENTRADA_OCORRENCIA"
                      "   AND COALESCE(OI.SITUACAO, 'P') NOT IN ('A', 'R')"
                      " ORDER BY OC.ID_NOTA_ENTRADA_OCORRENCIA",
                      {{"NOTA", sequencialNota}});
    QStringList pendentes;
    for (q->first(); !q->eof(); q->next())
        pendentes << QStringLiteral("Ocorrência %1").arg(q->field(0).asInteger());
    return pendentes.isEmpty() ? QStringLiteral("NENHUMA") : pendentes.join(QStringLiteral(", "));
}

} // namespace kavro::dbpackages::PKG_NOTA_ENTRADA_OCORR_ITEM
