// The physical-receipt detail of an invoice of 200 items opened as the conference page opens it:
// the products under each material from the receipts by material and by product, the return lots,
// the re-invoiced return items and the closed complement invoices.
//
//   kavro_recepcao_fisica_bench                                  SQLite
//   KAVRO_TEST_DB=postgresql://... kavro_recepcao_fisica_bench   SQLite and PostgreSQL
//
// Target: under 300 ms an opening on each backend.
#include "BancosBench.h"
#include "TestDatabase.h"

#include "dbpackages/StoredPackages.h"
#include "inbound/fechamento/RecepcaoFisicaNota.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

using namespace kavro;
using namespace kavro::db;

namespace {

// Item ids, material codes and product codes all run from 1 to this number. It has to stay below
// 1000, where the kit components start.
constexpr int kItensRecepcao = 200;
constexpr double kNotaRecepcao = 1;
// The second invoice, tied to the first by document number and series, not by this id.
constexpr double kComplementoRecepcao = 2;

std::unique_ptr<test::TestDatabase> bancosRecepcao[2];

// Item i is material i with product i; the even ones are kits of two components (products 1000 + i
// and 2000 + i); every item has a receipt by material and one by product, the odd ones a return lot
// item and a re-invoiced return item, and a closed complement invoice repeats every fourth.
test::TestDatabase& bancoRecepcao(Backend backend)
{
    // Slot 0 is SQLite, slot 1 PostgreSQL. A filled slot is returned as it is, so the load is paid
    // once however often the bench function is called.
    auto& slot = bancosRecepcao[backend == Backend::SQLite ? 0 : 1];
    if (slot)
        return *slot;
    slot = std::make_unique<test::TestDatabase>(backend);
    const Database& db = slot->db();
    // All the rows go in as one transaction, which keeps the load from committing at every insert.
    inTransaction(db, [&] {
        // Entity 1 is what links this supplier to the receipt below, which names an entity and no
        // supplier code.
        bench::executaSqlBench(db, "INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, ID_ENTIDADE) VALUES (1, 'FORNECEDOR', 1)");
        bench::executaSqlBench(db,
                        "INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, CODIGO_FORNECEDOR,"
                        " SITUACAO) VALUES (:N, 1, 500, '1', 1, 'D')",
                        {{"N", kNotaRecepcao}});
        // Points back through NOTA_COMPLEMENTO 500 and series '1', the number and series of the
        // first invoice. Changing either there breaks the link without an error here.
        bench::executaSqlBench(db,
                        "INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, CODIGO_FORNECEDOR,"
                        " SITUACAO, NOTA_COMPLEMENTO, SERIE_COMPLEMENTO) VALUES (:N, 1, 501, '1', 1, 'F', 500, '1')",
                        {{"N", kComplementoRecepcao}});
        // The receipt finds its invoice by company, number, series and entity, so these four must
        // repeat the values used above.
        bench::executaSqlBench(db,
                        "INSERT INTO KAVRO_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_DOCUMENTO, NUMERO_NOTA_ENTRADA,"
                        " SERIE, ID_ENTIDADE) VALUES (1, 1, 'N', 500, '1', 1)");
        // The return lot hangs on the invoice through this record: invoice 1, occurrence 1, lot 1,
        // then the lot items written in the loop.
        bench::executaSqlBench(db, "INSERT INTO KAVRO_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_NOTA_ENTRADA) VALUES (1, :N)",
                        {{"N", kNotaRecepcao}});
        bench::executaSqlBench(db, "INSERT INTO KAVRO_VEN.LOTE_DEVOLUCAO (ID_LOTE_DEVOLUCAO, ID_BOLETIM_OCORRENCIA_DEV) VALUES (1, 1)");
        for (int i = 1; i <= kItensRecepcao; ++i) {
            const bool kit = i % 2 == 0;
            bench::executaSqlBench(db, "INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME) VALUES (:M, 'MATERIAL')", {{"M", i}});
            // Product and material share the number i. ROMANEIO_COMPOSICAO is 1 on the even
            // products only, the same ones that get components below.
            bench::executaSqlBench(db,
                            "INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, ROMANEIO_COMPOSICAO,"
                            " APURACAO_QUANTIDADE_EXPEDIDA) VALUES (:P, :M, 'KG', :K, 1)",
                            {{"P", i}, {"M", i}, {"K", kit ? 1 : 0}});
            bench::executaSqlBench(db,
                            "INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, VALOR_TOTAL)"
                            " VALUES (:I, :N, :M, 10)",
                            {{"I", i}, {"N", kNotaRecepcao}, {"M", i}});
            // The receipt by material: it fills CODIGO_MATERIAL and leaves the product empty,
            // unlike the receipts by product further down. With 200 of these, 200 for components
            // and 100 for odd products, the receipt holds 500 items.
            bench::executaSqlBench(db,
                            "INSERT INTO KAVRO_VEN.ITEM_RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_MATERIAL, QUANTIDADE, PESO)"
                            " VALUES (1, :M, 3, 30)",
                            {{"M", i}});
            if (kit) {
                // Kit 2 gets components 1002 and 2002, kit 200 gets 1200 and 2200, so they never
                // meet each other or the items' own numbers.
                for (int c : {1000, 2000}) {
                    bench::executaSqlBench(db, "INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME) VALUES (:M, 'COMPONENTE')", {{"M", c + i}});
                    // One parameter fills both columns, so a component's product and material
                    // codes are equal, as the receipt and the composition assume.
                    bench::executaSqlBench(db,
                                    "INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA) VALUES (:P, :P, 'KG')",
                                    {{"P", c + i}});
                    bench::executaSqlBench(db,
                                    "INSERT INTO KAVRO_VEN.COMPOSICAO (SEQUENCIAL_PRODUTO, SEQUENCIAL_PRODUTO_COMPONENTE, QUANTIDADE)"
                                    " VALUES (:K, :P, 2)",
                                    {{"K", i}, {"P", c + i}});
                    // The component is received under its own number, which also stands as its
                    // origin product; the kit's number does not appear here.
                    bench::executaSqlBench(db,
                                    "INSERT INTO KAVRO_VEN.ITEM_RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, SEQUENCIAL_PRODUTO, SEQUENCIAL_PRODUTO_ORIGEM,"
                                    " QUANTIDADE, PESO) VALUES (1, :P, :P, 1, 12)",
                                    {{"P", c + i}});
                }
            } else {
                // Odd products are received directly, 2 units weighing 20, beside the receipt by
                // material of the same item.
                bench::executaSqlBench(db,
                                "INSERT INTO KAVRO_VEN.ITEM_RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, SEQUENCIAL_PRODUTO, QUANTIDADE, PESO)"
                                " VALUES (1, :P, 2, 20)",
                                {{"P", i}});
                bench::executaSqlBench(db,
                                "INSERT INTO KAVRO_VEN.ITEM_LOTE_DEVOLUCAO (ID_LOTE_DEVOLUCAO, SEQUENCIAL_PRODUTO, QUANTIDADE, PESO)"
                                " VALUES (1, :P, 1, 4)",
                                {{"P", i}});
                // Marked as re-invoiced and without physical receipt (REFATURAMENTO 1,
                // RECEPCAO_FISICA 0); its 5 units set it apart from the 1 unit in the return lot.
                bench::executaSqlBench(db,
                                "INSERT INTO KAVRO_VEN.BOLETIM_OCORRENCIA_DEV_PEDIDO (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PRODUTO, QUANTIDADE,"
                                " REFATURAMENTO, RECEPCAO_FISICA, TIPO_UNIDADE, QUANTIDADE_EXPEDIDA) VALUES (1, :P, 5, 1, 0, 'P', 1)",
                                {{"P", i}});
            }
            // Multiples of four are even, so the complement repeats kits only, 50 of them. Ids
            // start at 10004, clear of the first invoice's 1 to 200.
            if (i % 4 == 0)
                bench::executaSqlBench(db,
                                "INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                                " VALOR_TOTAL, QUANTIDADE, QUANTIDADE_CAIXA) VALUES (:I, :N, :M, 1, 2, 1)",
                                {{"I", 10000 + i}, {"N", kComplementoRecepcao}, {"M", i}});
        }
    });
    // Left until the load is committed, so that it sees every table filled.
    bench::estatisticasComoEmUso(db);
    return *slot;
}

// Times the opening of the detail for invoice 1. The statement is set once; each pass closes,
// binds the invoice and opens again.
void abreDetalhe(benchmark::State& state, Backend backend)
{
    const Database& db = bancoRecepcao(backend).db();
    Query q(db);
    q.sql() << inbound::sqlDivergenciaRecepcaoFisicaDet();
    // Set before the first opening and run after each one, so the display formats are part of the
    // measured time.
    q.afterOpen = [](Query& d) { inbound::aplicaFormatosRecepcaoFisicaDet(d); };
    for (auto _ : state) {
        q.close();
        q.paramByName(QStringLiteral("p_sequencial_nota")).setAsFloat(kNotaRecepcao);
        q.open();
        benchmark::DoNotOptimize(q.recordCount());
    }
    // Taken from the last opening, to show how many rows the time stands for.
    state.counters["linhas"] = q.recordCount();
}

} // namespace

int main(int argc, char** argv)
{
    return bench::executaBenchmarksPorBanco(
        argc, argv,
        [](const std::string& name, Backend backend) {
            // Registered once for each backend the helper passes in, with the backend's name
            // closing the bench name.
            benchmark::RegisterBenchmark((std::string("RecepcaoFisica200Itens/AbreDetalhe/") + name).c_str(), abreDetalhe, backend)
                ->Unit(benchmark::kMillisecond);
        },
        [] {
            // Releases the databases when the helper asks for it, ahead of static destruction.
            for (auto& d : bancosRecepcao)
                d.reset();
        });
}
