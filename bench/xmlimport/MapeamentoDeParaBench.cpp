// The category exit of an import that maps an NF-e of 500 items: every item's supplier code has its
// material, and the category has DE_PARA rows for the document's CFOP and situation codes (the
// mapping's look-ups, the material rule and the code checks of every line, the order-list merge and
// the panels). The counter "instrucoes_por_item" is the statements the exit sends per item.
//
//   kavro_mapeamento_depara_bench                                  SQLite
//   KAVRO_TEST_DB=postgresql://... kavro_mapeamento_depara_bench   SQLite and PostgreSQL
//
// Target on SQLite: under 1 s an exit.
//
// Importacao500Itens/Completa: the whole import of the same document (read, load, map, save, commit and
// the completion through a workspace of the tests, headless: no dialogs, no confirmation); target on
// SQLite under 1.5 s. Importacao500Itens/Gravacao: the save alone; under 800 ms. There the counter is the
// statements the save sends per item.
#include "BancosBench.h"
#include "Importacao500Itens.h"
#include "TestDatabase.h"

#include "platform/db/StatementCache.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/CategoriaImportacao.h"
#include "xmlimport/MotorImportacaoXml.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>

using namespace kavro;
using namespace kavro::db;

namespace {

std::unique_ptr<test::TestDatabase> bancosMapeamento[2];

test::TestDatabase& bancoMapeamento(Backend backend)
{
    auto& slot = bancosMapeamento[backend == Backend::SQLite ? 0 : 1];
    if (slot)
        return *slot;
    slot = std::make_unique<test::TestDatabase>(backend);
    const Database& db = slot->db();
    inTransaction(db, [&] {
        bench::executaSqlBench(db, "INSERT INTO KAVRO.CONFIG_KAVRO (ID_CONFIG) VALUES (1)");
        bench::executaSqlBench(db, "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (1, 'Matriz', '44555666000199', 'SP')");
        bench::insereMundoImportacao500(db);
    });
    return *slot;
}

void saidaCategoria500(benchmark::State& state, Backend backend)
{
    const Database& db = bancoMapeamento(backend).db();
    Database::setAlias(QStringLiteral("Data_Base"), db);
    ui::ScopedScriptedDialogs dialogos;
    const QString xml = bench::nfeMapeamento500();
    QString tipo;
    double instrucoes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        xmlimport::MotorImportacaoXml motor(xmlimport::terceiraGeracao());
        bench::carregaMapeamento(motor, xml, tipo);
        const StatementCacheStats antes = db.statementCacheStats();
        state.ResumeTiming();
        motor.categoria().edt_CategoriaEntradaExit();
        state.PauseTiming();
        const StatementCacheStats depois = db.statementCacheStats();
        instrucoes = double((depois.prepared + depois.reused) - (antes.prepared + antes.reused)) / bench::kItensMapeamento;
        if (motor.tabelas.RxMemoryData.recordCount() != bench::kItensMapeamento)
            state.SkipWithError("the exit did not map every item");
        state.ResumeTiming();
    }
    state.counters["instrucoes_por_item"] = instrucoes;
    Database::removeAlias(QStringLiteral("Data_Base"));
}

// The save of the same document after its exit, headless (no dialogs, no confirmation), completed
// through a workspace of the tests; the whole import when `soGravacao` is false.
void gravacao500(benchmark::State& state, Backend backend, bool soGravacao)
{
    const Database& db = bancoMapeamento(backend).db();
    Database::setAlias(QStringLiteral("Data_Base"), db);
    ui::ScopedScriptedDialogs dialogos;
    const QString xml = bench::nfeMapeamento500();
    double instrucoes = 0;
    for (auto _ : state) {
        if (soGravacao)
            state.PauseTiming();
        StatementCacheStats antes;
        const std::string falha = bench::importaNFe500(xml, dialogos, [&] {
            antes = db.statementCacheStats();
            if (soGravacao)
                state.ResumeTiming();
        });
        if (!falha.empty()) {
            state.SkipWithError(falha.c_str());
            break;
        }
        state.PauseTiming();
        const StatementCacheStats depois = db.statementCacheStats();
        instrucoes = double((depois.prepared + depois.reused) - (antes.prepared + antes.reused)) / bench::kItensMapeamento;
        inTransaction(db, [&] {
            for (const char* t : {"KAVRO_MAT.ITEM_ENTRADA", "KAVRO_FIN.TITULO_PAGAR", "KAVRO_MAT.NOTA_ENTRADA_CUSTO", "KAVRO_MAT.NOTA_ENTRADA"})
                bench::executaSqlBench(db, QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        });
        state.ResumeTiming();
    }
    state.counters["instrucoes_por_item"] = instrucoes;
    Database::removeAlias(QStringLiteral("Data_Base"));
}

} // namespace

int main(int argc, char** argv)
{
    return bench::executaBenchmarksPorBanco(
        argc, argv,
        [](const std::string& name, Backend backend) {
            benchmark::RegisterBenchmark((std::string("Importacao500Itens/SaidaCategoria/") + name).c_str(), saidaCategoria500, backend)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
            benchmark::RegisterBenchmark((std::string("Importacao500Itens/Completa/") + name).c_str(), gravacao500, backend, false)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
            benchmark::RegisterBenchmark((std::string("Importacao500Itens/Gravacao/") + name).c_str(), gravacao500, backend, true)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
        },
        [] {
            for (auto& b : bancosMapeamento)
                b.reset();
        });
}
