#pragma once
// The invoice the item benches walk with the item's tax engine: what its taxes stand on, its row as the
// engine reads it and its items as the item grid holds them.
#include "BancosBench.h"

#include "platform/db/MemDataset.h"

#include <QString>

namespace kavro::bench {

// The entries' ICMS situation "000", IPI situation "00" and PIS/COFINS situation "50" (bearing on the
// average cost), and the category "Compra" (1).
inline void insereSituacoesEntradaBench(const db::Database& db)
{
    executaSqlBench(db, "INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO) VALUES ('000', 1)");
    executaSqlBench(db, "INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, OPERACAO, CODIGO_TIPO_TRIBUTACAO) VALUES ('00', 'E', 1)");
    executaSqlBench(db, "INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, OPERACAO, CODIGO_TIPO_TRIBUTACAO,"
                        " INCIDE_CUSTO_MEDIO) VALUES ('50', 'E', 1, 1)");
    executaSqlBench(db, "INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO) VALUES (1, 'Compra')");
}

// The invoice `nota` of company 1, supplier 1 and category 1 with its products total, one record.
inline void abreNotaBench(db::MemDataset& linha, double nota, double totalProdutos)
{
    for (const char* c : {"SEQUENCIAL_NOTA_ENTRADA", "CODIGO_EMPRESA", "CODIGO_FORNECEDOR", "SEQUENCIAL_CATEGORIA_ENTRADA", "TOTAL_PRODUTOS",
                          "DESCONTOS", "DESPESAS_ACESSORIAS", "VALOR_SERVICO", "FRETE"})
        linha.addField(QString::fromLatin1(c), db::FieldType::Float);
    linha.open();
    linha.append();
    for (const auto& [c, v] : std::initializer_list<std::pair<const char*, double>>{
             {"SEQUENCIAL_NOTA_ENTRADA", nota}, {"CODIGO_EMPRESA", 1}, {"CODIGO_FORNECEDOR", 1}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 1},
             {"TOTAL_PRODUTOS", totalProdutos}})
        linha.fieldByName(QString::fromLatin1(c)).setValue(v);
}

// The items of invoice `nota` in their order, their changes cached (opened by the bench).
inline void preparaItensNotaBench(db::Query& itens, double nota)
{
    itens.sql() << "SELECT * FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA ORDER BY SEQUENCIAL_ITEM_ENTRADA";
    itens.paramByName("NOTA").setAsFloat(nota);
    itens.setCachedUpdates(true);
}

} // namespace kavro::bench
