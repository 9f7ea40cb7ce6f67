/*
 * Builds SQL text only: aliases and parameter names are spliced in, while the CNPJ and the date
 * stay parameters for the caller to bind.
 */
#include "inbound/vinculos/U_KAVRO_OrdemCompra.h"

#include "dbpackages/KAVRO_FIN.h"

namespace kavro::core {

QString sqlGrupoFornecedor(db::SqlFragment fornecedor, db::SqlFragment parametro)
{
    const QString f = fornecedor.toString();
    const QString p = QLatin1Char(':') + parametro.toString();
    // The outer parentheses hold the ORs together when the caller adds AND conditions.
    return QStringLiteral("(%1.CGC = %2"
                          " OR %1.CGC_MATRIZ IN (SELECT GF1.CGC_MATRIZ FROM KAVRO_MAT.FORNECEDOR GF1 WHERE GF1.CGC = %2)"
                          " OR %1.CGC IN (SELECT GF2.CGC_MATRIZ FROM KAVRO_MAT.FORNECEDOR GF2 WHERE GF2.CGC = %2)"
                          " OR %1.CGC_MATRIZ = %2)")
        .arg(f, p);
}

QString sqlFatorIndice(db::SqlFragment valorIndice)
{
    return dbpackages::KAVRO_FIN::sqlValorIndice(valorIndice.toString());
}

QString sqlJoinValorIndice(db::SqlFragment ordem, db::SqlFragment valorIndice, db::SqlFragment parametroData)
{
    // A LEFT JOIN, so an order whose index has no value that day is not lost from the result.
    return QStringLiteral("LEFT JOIN KAVRO_FIN.VALOR_INDICE %2 ON %2.CODIGO_INDICE = %1.CODIGO_INDICE AND %2.DATA = :%3")
        .arg(ordem.toString(), valorIndice.toString(), parametroData.toString());
}

} // namespace kavro::core
