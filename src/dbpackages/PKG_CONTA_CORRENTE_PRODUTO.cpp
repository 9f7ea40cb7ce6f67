/*
 * Turns a product quantity into its material's stock unit by reading the product's material and
 * unit and passing them to the stock ledger, which does the arithmetic.
 */
#include "dbpackages/PKG_CONTA_CORRENTE_PRODUTO.h"

#include "dbpackages/Comandos.h"
#include "dbpackages/PKG_CONTA_CORRENTE_ESTOQUE.h"
#include "platform/core/Exceptions.h"

namespace kavro::dbpackages::PKG_CONTA_CORRENTE_PRODUTO {

double QUANTIDADE_CONVERTIDA(const db::Database& db, double sequencialProduto, double quantidade)
{
    auto p = consulta(db, "SELECT CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA FROM KAVRO_VEN.PRODUTO WHERE SEQUENCIAL_PRODUTO = :PRODUTO",
                      {{"PRODUTO", sequencialProduto}});
    // Without the product's row there is neither material nor unit to convert with, so the call
    // raises before reaching the ledger.
    if (p->isEmpty()) {
        const QString produto = QString::number(qlonglong(sequencialProduto));
        throw DatabaseError(QStringLiteral("Produto %1 não cadastrado.").arg(produto), QStringLiteral("ORA-20001: produto %1").arg(produto));
    }
    return PKG_CONTA_CORRENTE_ESTOQUE::QUANTIDADE_CONVERTIDA(db, p->field(0).asFloat(), quantidade, p->field(1).asString());
}

} // namespace kavro::dbpackages::PKG_CONTA_CORRENTE_PRODUTO
