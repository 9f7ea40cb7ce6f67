// The asset path of a new item of 1,000 units: its assets made and coded in the item's save, then
// the close's walk of three location rows over them.
//
//   kavro_bens_item_bench                                  SQLite
//   KAVRO_TEST_DB=postgresql://... kavro_bens_item_bench   SQLite and PostgreSQL
//
// Target on SQLite: under 1 s.
#include "BancosBench.h"
#include "TestDatabase.h"

#include "inbound/itens/BensItemEntrada.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>

using namespace kavro;
using namespace kavro::db;

namespace {

// Times the generation of one item's assets and their distribution over its locations as a single
// measured step. bancoBens fills a database per backend on first use; caminhoBens opens the item
// once and, in each iteration, generates the assets in a transaction and then distributes them,
// checking the number placed. main gives the shared helper one callback that registers the
// benchmark for a backend and one that frees the databases.
constexpr int kUnidadesBens = 1000;

std::unique_ptr<test::TestDatabase> bancosBens[2];

test::TestDatabase& bancoBens(Backend backend)
{
    auto& slot = bancosBens[backend == Backend::SQLite ? 0 : 1];
    if (slot)
        return *slot;
    slot = std::make_unique<test::TestDatabase>(backend);
    const Database& db = slot->db();
    inTransaction(db, [&] {
        bench::executaSqlBench(db, "INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA) VALUES (1, 1)");
        bench::executaSqlBench(db, "INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME) VALUES (1, 'CAIXA PLASTICA')");
        bench::executaSqlBench(db,
                               "INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                               " QUANTIDADE_UND, VALOR_UNITARIO_ITEM, DESCRICAO_BEM, CODIGO_BEM_INICIAL) VALUES (1, 1, 1, :N, 35, 'CAIXA', 1)",
                               {{"N", kUnidadesBens}});
        // The quantities add up to kUnidadesBens (400 + 300 + 300 = 1,000), which the count check
        // in caminhoBens relies on, so change them together.
        const std::pair<int, int> locais[] = {{1, 400}, {2, 300}, {3, 300}};
        for (const auto& [objeto, quantidade] : locais) {
            bench::executaSqlBench(db, "INSERT INTO KAVRO_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (:O, 'SETOR', 1)",
                                   {{"O", objeto}});
            // :O is used twice: location row 2 belongs to cost object 2 and takes 300 units.
            bench::executaSqlBench(db,
                                   "INSERT INTO KAVRO_FIS.LOCALIZACAO_BEM (ID_LOCALIZACAO_BEM, SEQUENCIAL_ITEM_ENTRADA, CODIGO_OBJETO_CUSTO,"
                                   " QUANTIDADE) VALUES (:O, 1, :O, :Q)",
                                   {{"O", objeto}, {"Q", quantidade}});
        }
    });
    return *slot;
}

void caminhoBens(benchmark::State& state, Backend backend)
{
    const Database& db = bancoBens(backend).db();
    Query item(db);
    item.sql() << "SELECT * FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 1";
    item.open();
    for (auto _ : state) {
        inTransaction(db, [&] { inbound::geraBensItemNovo(db, item); });
        // The distribution runs after the generating transaction has ended and returns how many
        // assets it placed; a count other than 1,000 marks the run as failed.
        if (inbound::distribuiBensObjetoCusto(db, 1) != kUnidadesBens)
            state.SkipWithError("not every asset was placed");
    }
}

} // namespace

int main(int argc, char** argv)
{
    return bench::executaBenchmarksPorBanco(
        argc, argv,
        [](const std::string& name, Backend backend) {
            benchmark::RegisterBenchmark((std::string("Bens1000/GeraEDistribui/") + name).c_str(), caminhoBens, backend)
                ->Unit(benchmark::kMillisecond);
        },
        [] {
            // The slot of a backend that was not used is still null, and reset does nothing on it.
            for (auto& d : bancosBens)
                d.reset();
        });
}
