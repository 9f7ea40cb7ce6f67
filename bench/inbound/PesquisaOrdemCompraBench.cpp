// The order search of the purchase-order link over 10,000 orders of one supplier group (a head office
// and two branches), five items each, half of them with a purchase process whose payment forms the
// search joins after reading, as the search dialog opens it.
//
//   kavro_pesquisa_ordem_compra_bench                                  SQLite
//   KAVRO_TEST_DB=postgresql://... kavro_pesquisa_ordem_compra_bench   SQLite and PostgreSQL
//
// Target on SQLite: an opening under 1 s.
#include "BancosBench.h"
#include "TestDatabase.h"

#include "dbpackages/StoredPackages.h"
#include "inbound/vinculos/PesquisaOrdemCompra.h"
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

constexpr int kOrdensPesquisa = 10000;
// Must stay at 9 or below, because item ids are built as order * 10 + item.
constexpr int kItensPorOrdem = 5;

std::unique_ptr<test::TestDatabase> bancosPesquisaOrdem[2];

// Loads the backend's database on the first call and hands the same one back afterwards, so
// repeated calls of the bench function do not pay for the load again.
test::TestDatabase& bancoPesquisaOrdem(Backend backend)
{
    auto& slot = bancosPesquisaOrdem[backend == Backend::SQLite ? 0 : 1];
    if (slot)
        return *slot;
    slot = std::make_unique<test::TestDatabase>(backend);
    const Database& db = slot->db();
    // The orders, items and processes come to some 70,000 inserts; a single transaction keeps them
    // from being committed one by one.
    inTransaction(db, [&] {
        // Suppliers 2 and 3 carry the CGC of supplier 1 in CGC_MATRIZ, and that alone makes the
        // three a group. The index, material and payment form are the single rows the orders and
        // items refer to.
        for (const char* s : {"INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC) VALUES (1, 'MATRIZ', '77000000000100')",
                              "INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, CGC_MATRIZ) VALUES (2, 'FILIAL A', '77000000000200', '77000000000100')",
                              "INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, CGC_MATRIZ) VALUES (3, 'FILIAL B', '77000000000300', '77000000000100')",
                              "INSERT INTO KAVRO_FIN.INDICE (CODIGO_INDICE, DESCRICAO) VALUES (1, 'REAL')",
                              "INSERT INTO KAVRO_MAT.GRUPO (CODIGO_FAMILIA, CODIGO_GRUPO, DESCRICAO) VALUES (1, 1, 'GERAL')",
                              "INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_FAMILIA, CODIGO_GRUPO) VALUES (1, 'PARAFUSO', 1, 1)",
                              "INSERT INTO KAVRO_MAT.FORMA_PAGAMENTO (CODIGO_FORMA_PAGAMENTO, DESCRICAO) VALUES (1, '30 DIAS')"})
            bench::executaSqlBench(db, s);
        for (int o = 1; o <= kOrdensPesquisa; ++o) {
            // Even orders get a process numbered like the order; odd ones hold 0 in both process
            // columns, which matches no process row.
            const bool processo = o % 2 == 0;
            // The supplier rotates with 1 + o % 3: order 1 goes to supplier 2, order 2 to supplier
            // 3, order 3 to the head office.
            bench::executaSqlBench(db,
                                 "INSERT INTO KAVRO_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, NUMERO_ORDEM, CODIGO_EMPRESA,"
                                 " CODIGO_FORNECEDOR, DATA_EMISSAO, VALOR_TOTAL, CODIGO_INDICE, ENVIADA, APROVADO, ANO_PROCESSO, NUMERO_PROCESSO)"
                                 " VALUES (2026, :N, 'OC', 1, :F, SYSDATE, 500, 1, 1, 'S', :ANO, :PROC)",
                                 {{"N", o}, {"F", 1 + o % 3}, {"ANO", processo ? 2026 : 0}, {"PROC", processo ? o : 0}});
            if (processo) {
                bench::executaSqlBench(db, "INSERT INTO KAVRO_MAT.PROCESSO_COMPRA (ANO_PROCESSO, NUMERO_PROCESSO) VALUES (2026, :P)", {{"P", o}});
                // Uses the same supplier expression as the order above. The two must change
                // together, or the payment would belong to a supplier other than the order's.
                bench::executaSqlBench(db,
                                     "INSERT INTO KAVRO_MAT.PAGAMENTO_COMPRA (ANO_PROCESSO, NUMERO_PROCESSO, CODIGO_FORNECEDOR,"
                                     " CODIGO_FORMA_PAGAMENTO, DATA_VENCIMENTO) VALUES (2026, :P, :F, 1, SYSDATE)",
                                     {{"P", o}, {"F", 1 + o % 3}});
            }
            // Order 12 gets items 121 to 125 and order 13 starts at 131, so ids never meet. Each
            // item is 10 units at 10, which is 100, and five of them make the order's total of
            // 500. Nothing is received yet, so the full quantity is open.
            for (int i = 1; i <= kItensPorOrdem; ++i)
                bench::executaSqlBench(db,
                                     "INSERT INTO KAVRO_MAT.ITEM_COMPRA (SEQUENCIAL_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA,"
                                     " CODIGO_MATERIAL, QUANTIDADE, QUANTIDADE_RECEBIDA, VALOR_UNITARIO, VALOR_TOTAL, APROVADO)"
                                     " VALUES (:S, 2026, :N, 1, 10, 0, 10, 100, 1)",
                                     {{"S", o * 10 + i}, {"N", o}});
        }
    });
    // Called once the load has been committed, so it works on the complete tables.
    bench::estatisticasComoEmUso(db);
    return *slot;
}

// Times closing, binding and opening the search. The preparation and the statement text stay
// outside the loop, as they do not change between passes.
void abrePesquisa(benchmark::State& state, Backend backend)
{
    const Database& db = bancoPesquisaOrdem(backend).db();
    Query q(db);
    inbound::preparaPesquisaOrdem(q);
    q.sql() = QStringList{inbound::sqlPesquisaOrdemCompra()};
    // Carries the head office's CGC, the value both branches hold in CGC_MATRIZ, and today's date,
    // taken once for all passes.
    const inbound::NotaPesquisaOrdem nota{QStringLiteral("77000000000100"), QDate::currentDate(), 1};
    for (auto _ : state) {
        // Without the close a pass would start on the rows of the previous one.
        q.close();
        inbound::vinculaPesquisaOrdem(q, nota);
        q.open();
        benchmark::DoNotOptimize(q.recordCount());
    }
    // Read from the last opening, which is still open here; a change in this count between runs
    // means that the times no longer compare.
    state.counters["linhas"] = q.recordCount();
}

} // namespace

int main(int argc, char** argv)
{
    return bench::executaBenchmarksPorBanco(
        argc, argv,
        [](const std::string& name, Backend backend) {
            // Called with each backend's name, which becomes the end of the bench name; the
            // backend itself is passed on to abrePesquisa.
            benchmark::RegisterBenchmark((std::string("PesquisaOrdemCompra10000/Abre/") + name).c_str(), abrePesquisa, backend)
                ->Unit(benchmark::kMillisecond);
        },
        [] {
            // Frees both databases at the helper's call rather than after main has returned.
            for (auto& d : bancosPesquisaOrdem)
                d.reset();
        });
}
