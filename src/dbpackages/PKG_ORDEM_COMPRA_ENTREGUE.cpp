/*
 * Lists the distinct purchase orders that KAVRO_MAT.ORDEM_COMPRA_ENTREGUE links to one inbound
 * invoice, as a single text.
 */
#include "dbpackages/PKG_ORDEM_COMPRA_ENTREGUE.h"

#include "dbpackages/Comandos.h"

#include <QStringList>

namespace kavro::dbpackages::PKG_ORDEM_COMPRA_ENTREGUE {

QString CONCATENA_ORDEM_COMPRA(const db::Database& db, double sequencialNotaEntrada)
{
    auto q = consulta(db,
                      "SELECT DISTINCT OCE.ANO_ORDEM_COMPRA, OCE.NUMERO_ORDEM_COMPRA FROM KAVRO_MAT.ORDEM_COMPRA_ENTREGUE OCE"
                      " WHERE OCE.SEQUENCIAL_NOTA_ENTRADA = :NOTA ORDER BY OCE.ANO_ORDEM_COMPRA, OCE.NUMERO_ORDEM_COMPRA",
                      {{"NOTA", sequencialNotaEntrada}});
    QStringList ordens;
    // The query sorts by year and then number, but the text puts the number first: the row (2024,
    // 15) becomes "15/2024".
    for (q->first(); !q->eof(); q->next())
        ordens << QStringLiteral("%1/%2").arg(q->field(1).asInteger()).arg(q->field(0).asInteger());
    return ordens.join(QStringLiteral(", "));
}

} // namespace kavro::dbpackages::PKG_ORDEM_COMPRA_ENTREGUE
