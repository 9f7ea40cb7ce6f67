/*
 * Rebuilds an item's instalment schedule by deleting its rows and inserting a new set, with a
 * running total of what was written deciding the last value.
 */
#include "dbpackages/PKG_ITEM_ENTRADA_BEM_CIAP.h"

#include "dbpackages/Comandos.h"
#include "platform/core/Arredondamento.h"
#include "platform/db/Sequences.h"

#include <cmath>

namespace kavro::dbpackages::PKG_ITEM_ENTRADA_BEM_CIAP {
void GERAR_PARCELA_ITEM_ENTRADA(const db::Database& db, double sequencialItem, double numeroParcelas, double valorCredito,
                                double valorParcela)
{
    executa(db, "DELETE FROM KAVRO_MAT.ITEM_ENTRADA_BEM_CIAP WHERE SEQUENCIAL_ITEM_ENTRADA = :ITEM", {{"ITEM", sequencialItem}});
    // The small addend lets a count held as 2.9999999999 be taken as 3 instead of being cut to 2.
    const int n = int(std::floor(numeroParcelas + 1e-9));
    if (n < 1)
        return;
    const double parcela = arredondaBancoDados(valorParcela != 0 ? valorParcela : valorCredito / n, 4);
    double lancado = 0;
    for (int i = 1; i <= n; ++i) {
        // With a credit of 100 in 3 parts and no given value, two rows get 33.3333 and the last
        // 100 - 66.6666 = 33.3334.
        const double valor = i < n ? parcela : arredondaBancoDados(valorCredito - lancado, 4);
        lancado += valor;
        executa(db,
                "INSERT INTO KAVRO_MAT.ITEM_ENTRADA_BEM_CIAP (ID_ITEM_ENTRADA_BEM_CIAP, SEQUENCIAL_ITEM_ENTRADA, NUMERO_PARCELA, VALOR)"
                " VALUES (:ID, :ITEM, :NUMERO, :VALOR)",
                {{"ID", db::nextSequenceValue(db, "KAVRO_MAT.SQ_ITEM_ENTRADA_BEM_CIAP")},
                 {"ITEM", sequencialItem},
                 {"NUMERO", double(i)},
                 {"VALOR", valor}});
    }
}

} // namespace kavro::dbpackages::PKG_ITEM_ENTRADA_BEM_CIAP
