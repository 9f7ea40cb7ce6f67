#include "dbpackages/PKG_ORDEM_COMPRA.h"

#include "dbpackages/Comandos.h"

#include <QStringList>

namespace kavro::dbpackages::PKG_ORDEM_COMPRA {

QString CONCATENA_FORMA_PAGAMENTO(const db::Database& db, double numeroOrdem, double anoOrdem)
{
    auto q = consulta(db,
                      "SELECT FP.DESCRICAO"
                      "  FROM KAVRO_MAT.ORDEM_COMPRA O"
                      "  JOIN KAVRO_MAT.PAGAMENTO_COMPRA PC ON PC.ANO_PROCESSO = O.ANO_PROCESSO"
                      "                                    AND PC.NUMERO_PROCESSO = O.NUMERO_PROCESSO"
                      "                                    AND PC.CODIGO_FORNECEDOR = O.CODIGO_FORNECEDOR"
                      "  JOIN KAVRO_MAT.FORMA_PAGAMENTO FP ON FP.CODIGO_FORMA_PAGAMENTO = PC.CODIGO_FORMA_PAGAMENTO"
                      " WHERE O.NUMERO_ORDEM_COMPRA = :NUMERO AND O.ANO_ORDEM_COMPRA = :ANO"
                      " ORDER BY PC.DATA_VENCIMENTO, PC.ID_PAGAMENTO_COMPRA",
                      {{"NUMERO", numeroOrdem}, {"ANO", anoOrdem}});
    QStringList formas;
    for (q->first(); !q->eof(); q->next())
        formas << q->field(0).asString();
    return formas.join(QStringLiteral(" / "));
}

} // namespace kavro::dbpackages::PKG_ORDEM_COMPRA
