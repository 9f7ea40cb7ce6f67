#pragma once
// The stored invoices of the unit-cost tests' complement chains: an invoice of supplier 10 numbered
// `numero`, complementing `complementa` (0: none), with one stored item of material 7.
#include <QString>
#include <QStringList>

namespace kavro::test {

inline QStringList notaComplementoTeste(int seq, int numero, int complementa, double mercadoria, double quantidade)
{
    return {QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR,"
                           " SEQUENCIAL_CATEGORIA_ENTRADA, NOTA_ENTRADA, SERIE, NOTA_COMPLEMENTO, SERIE_COMPLEMENTO, TOTAL_PRODUTOS)"
                           " VALUES (%1, 1, 10, 1, %2, '1', %3, %4, %5)")
                .arg(seq)
                .arg(numero)
                .arg(complementa ? QString::number(complementa) : QStringLiteral("NULL"),
                     complementa ? QStringLiteral("'1'") : QStringLiteral("NULL"))
                .arg(mercadoria),
            QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                           " VALOR_MERCADORIA, QUANTIDADE_UND) VALUES (%1, %1, 7, %2, %3)")
                .arg(seq)
                .arg(mercadoria)
                .arg(quantidade)};
}

} // namespace kavro::test
