/*
 * Creates the fixed assets of a newly entered item through the PKG_ITEM_ENTRADA procedures, in one
 * transaction and under an exclusive lock on the asset table. geraBensItemNovo runs the generation
 * and removal calls, lets codigoBemLivre settle the first asset code, and passes that code with
 * the item's fields to INCLUIR_BEM. The lock has to precede the choice of code, because the choice
 * depends on what the table holds at that moment.
 */
#include "inbound/rules/BensItemEntrada.h"

#include "inbound/rules/CamposLinha.h"
#include "platform/db/Field.h"
#include "platform/db/TableLock.h"
#include "platform/db/Transaction.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kavro::inbound {
namespace {

// Runs one PL/SQL block with numeric parameters only; the names in valores must match the
// placeholders in linhas.
void executaBlocoBemNovo(const db::Database& base, std::initializer_list<const char*> linhas,
                         std::initializer_list<std::pair<const char*, double>> valores)
{
    db::Query q(base);
    for (const char* l : linhas)
        q.sql() << QString::fromUtf8(l);
    for (const auto& [nome, v] : valores)
        q.paramByName(QString::fromLatin1(nome)).setAsFloat(v);
    q.execSql();
}

// The initial code, or the next free one when another item's asset holds one of the codes the
// item's assets take (the initial one up to one per whole unit).
double codigoBemLivre(const db::Database& base, double codigo, double quantidade, double chave)
{
    db::Query usado(base);
    // The NVL makes an asset without an item count as someone else's: NULL <> :ITEM would not be
    // true, and its code would look free.
    usado.sql() << "SELECT 1 FROM KAVRO_FIS.BEM WHERE CODIGO_BEM BETWEEN :CODIGO_BEM AND :ULTIMO_CODIGO"
                << "   AND NVL(SEQUENCIAL_ITEM_ENTRADA, -1) <> :ITEM";
    usado.paramByName(QStringLiteral("CODIGO_BEM")).setAsFloat(codigo);
    // Last code of the range. Code 100 with quantity 3 checks 100 to 102; the 1e-9 lets
    // 2.9999999999 count as 3, and a quantity below 1 still checks the initial code.
    usado.paramByName(QStringLiteral("ULTIMO_CODIGO")).setAsFloat(codigo + std::max(0.0, std::floor(quantidade + 1e-9) - 1));
    usado.paramByName(QStringLiteral("ITEM")).setAsFloat(chave);
    usado.open();
    if (usado.isEmpty())
        return codigo;
    // One above the highest code in the whole table, so the codes that follow are free as well.
    // Gaps lower down are not reused, and an empty table gives 1.
    db::Query maior(base);
    maior.sql() << "SELECT NVL(MAX(CODIGO_BEM), 0) + 1 PROXIMO FROM KAVRO_FIS.BEM";
    maior.open();
    return maior.field(0).asFloat();
}

} // namespace

double geraBensItemNovo(const db::Database& base, const db::Query& item)
{
    const double chave = campos::numero(item, "SEQUENCIAL_ITEM_ENTRADA");
    db::Transaction unidade(base);
    // Without the lock, two sessions could read the same maximum and give their assets the same
    // codes.
    db::lockTablesExclusive(base, {QStringLiteral("KAVRO_FIS.BEM")});
    executaBlocoBemNovo(base, {"BEGIN", " KAVRO_MAT.PKG_ITEM_ENTRADA.GERA_ITEM_ENTRADA_BEM(:SEQUENCIAL_ITEM_ENTRADA, :QUANTIDADE_NEW);", "END;"},
                        {{"SEQUENCIAL_ITEM_ENTRADA", chave}, {"QUANTIDADE_NEW", campos::numero(item, "QUANTIDADE_UND")}});
    // Called before the code is chosen and before INCLUIR_BEM; keep the three in this order.
    executaBlocoBemNovo(base, {"BEGIN", " KAVRO_MAT.PKG_ITEM_ENTRADA.EXCLUIR_BEM(:SEQUENCIAL_ITEM_ENTRADA);", "END;"},
                        {{"SEQUENCIAL_ITEM_ENTRADA", chave}});
    const double codigo = codigoBemLivre(base, campos::numero(item, "CODIGO_BEM_INICIAL"), campos::numero(item, "QUANTIDADE_UND"), chave);
    db::Query inclui(base);
    inclui.sql() << "BEGIN"
                 << " KAVRO_MAT.PKG_ITEM_ENTRADA.INCLUIR_BEM(:SEQUENCIAL_NOTA_ENTRADA, :QUANTIDADE, :SEQUENCIAL_ITEM_ENTRADA,"
                    " :DESCRICAO_BEM, :COMPLEMENTO_BEM, :ID_CATEGORIA_BEM, :ID_MARCA_BEM, :ID_MODELO_BEM, :VALOR_TOTAL,"
                    " :VALOR_BASE_DEPRECIACAO_BEM, :VIDA_UTIL_BEM, :TAXA_DEPRECIACAO_BEM, :VALOR_DEPRECIACAO_ACUMULADA,"
                    " :CODIGO_OBJETO_CUSTO_BEM, :ID_LOCAL_BEM, :RESPONSAVEL_BEM, :ID_BEM, :OBSERVACAO_LOCAL_BEM,"
                    " :CODIGO_BEM_INICIAL, :VALOR_BASE_CIAP, :CREDITA_PIS, :ALIQUOTA_PIS, :CREDITA_COFINS, :ALIQUOTA_COFINS,"
                    " :ID_AGREGADO, :NUMERO_PARCELA_CIAP_BEM, :VALOR_ORIGINAL_CIAP_BEM);"
                 << "END;";
    // Pairs of procedure parameter and item field. The names differ in three: QUANTIDADE takes
    // QUANTIDADE_UND, VALOR_TOTAL takes VALOR_UNITARIO_ITEM and VALOR_BASE_CIAP takes
    // VALOR_BASE_CIAP_BEM. CODIGO_BEM_INICIAL is left out because its value may not be the item's.
    const std::pair<const char*, const char*> campos[] = {
        {"SEQUENCIAL_NOTA_ENTRADA", "SEQUENCIAL_NOTA_ENTRADA"}, {"QUANTIDADE", "QUANTIDADE_UND"},
        {"SEQUENCIAL_ITEM_ENTRADA", "SEQUENCIAL_ITEM_ENTRADA"}, {"DESCRICAO_BEM", "DESCRICAO_BEM"},
        {"COMPLEMENTO_BEM", "COMPLEMENTO_BEM"}, {"ID_CATEGORIA_BEM", "ID_CATEGORIA_BEM"}, {"ID_MARCA_BEM", "ID_MARCA_BEM"},
        {"ID_MODELO_BEM", "ID_MODELO_BEM"}, {"VALOR_TOTAL", "VALOR_UNITARIO_ITEM"},
        {"VALOR_BASE_DEPRECIACAO_BEM", "VALOR_BASE_DEPRECIACAO_BEM"}, {"VIDA_UTIL_BEM", "VIDA_UTIL_BEM"},
        {"TAXA_DEPRECIACAO_BEM", "TAXA_DEPRECIACAO_BEM"}, {"VALOR_DEPRECIACAO_ACUMULADA", "VALOR_DEPRECIACAO_ACUMULADA"},
        {"CODIGO_OBJETO_CUSTO_BEM", "CODIGO_OBJETO_CUSTO_BEM"}, {"ID_LOCAL_BEM", "ID_LOCAL_BEM"},
        {"RESPONSAVEL_BEM", "RESPONSAVEL_BEM"}, {"ID_BEM", "ID_BEM"}, {"OBSERVACAO_LOCAL_BEM", "OBSERVACAO_LOCAL_BEM"},
        {"VALOR_BASE_CIAP", "VALOR_BASE_CIAP_BEM"}, {"CREDITA_PIS", "CREDITA_PIS"}, {"ALIQUOTA_PIS", "ALIQUOTA_PIS"},
        {"CREDITA_COFINS", "CREDITA_COFINS"}, {"ALIQUOTA_COFINS", "ALIQUOTA_COFINS"}, {"ID_AGREGADO", "ID_AGREGADO"},
        {"NUMERO_PARCELA_CIAP_BEM", "NUMERO_PARCELA_CIAP_BEM"}, {"VALOR_ORIGINAL_CIAP_BEM", "VALOR_ORIGINAL_CIAP_BEM"}};
    // The local array shares its name with the namespace; campos::valor still resolves, since
    // lookup before :: ignores variables.
    for (const auto& [parametro, campo] : campos)
        inclui.paramByName(QString::fromLatin1(parametro)).setValue(campos::valor(item, campo));
    inclui.paramByName(QStringLiteral("CODIGO_BEM_INICIAL")).setAsFloat(codigo);
    inclui.execSql();
    // An exception in any earlier step skips this, so the unit is not committed.
    unidade.commit();
    // May differ from the item's CODIGO_BEM_INICIAL. The item is const here, so recording the new
    // code is up to the caller.
    return codigo;
}

} // namespace kavro::inbound
