// The dataset's heavy paths on each backend: opening and scrolling a browse query of 100,000 rows,
// and applying 1,000 cached edits through an update object.
//
//   kavro_dataset_bench                      SQLite
//   KAVRO_TEST_DB=postgresql://... kavro_dataset_bench   SQLite and PostgreSQL
#include "TestDatabase.h"

#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/Transaction.h"
#include "platform/db/UpdateSQL.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>

using namespace kavro;
using namespace kavro::db;

namespace {

constexpr int kRows = 100000;
constexpr int kEdits = 1000;

std::unique_ptr<test::TestDatabase> databases[2];

// A database per backend with KAVRO.TESTE_BENCH filled with kRows rows.
test::TestDatabase& benchDatabase(Backend backend)
{
    auto& slot = databases[backend == Backend::SQLite ? 0 : 1];
    if (slot)
        return *slot;
    slot = std::make_unique<test::TestDatabase>(backend);
    const Database& db = slot->db();
    for (const auto& st : parseSchemaScript("CREATE TABLE KAVRO.TESTE_BENCH (ID NUMBER(10) PRIMARY KEY, "
                                            "NOME VARCHAR2(40), VALOR NUMBER(15,2), DATA DATE);"))
        for (const auto& ddl : ddlFor(st, backend))
            db.execNative(ddl);
    const QString table = physicalName("KAVRO", "TESTE_BENCH", backend);
    if (backend == Backend::SQLite)
        db.execNative(QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                              "INSERT INTO %2 (ID, NOME, VALOR, DATA) SELECT i, 'Produto ' || i, i * 1.25, "
                              "date('2026-01-01', '+' || (i % 365) || ' days') FROM n")
                          .arg(kRows)
                          .arg(table));
    else
        db.execNative(QString("INSERT INTO %2 (ID, NOME, VALOR, DATA) SELECT i, 'Produto ' || i, i * 1.25, "
                              "DATE '2026-01-01' + (i % 365) FROM generate_series(1, %1) i")
                          .arg(kRows)
                          .arg(table));
    return *slot;
}

void openAndScroll(benchmark::State& state, Backend backend)
{
    const Database& db = benchDatabase(backend).db();
    for (auto _ : state) {
        Query q(db);
        q.sql() << "SELECT ID, NOME, VALOR, DATA FROM KAVRO.TESTE_BENCH" << "ORDER BY ID";
        q.open();
        double sum = 0;
        Field& valor = q.fieldByName("VALOR");
        for (q.first(); !q.eof(); q.next())
            sum += valor.asFloat() + q.fieldByName("NOME").asString().size();
        benchmark::DoNotOptimize(sum);
        if (q.recordCount() != kRows)
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void applyCachedEdits(benchmark::State& state, Backend backend)
{
    const Database& db = benchDatabase(backend).db();
    UpdateSQL upd;
    upd.modifySQL() << "UPDATE KAVRO.TESTE_BENCH SET NOME = :NOME, VALOR = :VALOR WHERE ID = :OLD_ID";
    for (auto _ : state) {
        state.PauseTiming();
        Query q(db);
        q.setCachedUpdates(true);
        q.setUpdateObject(&upd);
        q.sql() << "SELECT ID, NOME, VALOR, DATA FROM KAVRO.TESTE_BENCH" << "ORDER BY ID";
        q.open();
        state.ResumeTiming();
        for (int i = 0; i < kEdits; ++i) {
            q.moveTo(i * (kRows / kEdits));
            q.edit();
            q.fieldByName("VALOR").setAsFloat(q.fieldByName("VALOR").asFloat() + 1);
            q.fieldByName("NOME").setAsString(QString("Editado %1").arg(i));
            q.post();
        }
        inTransaction(db, [&] { q.applyUpdates(); });
        q.commitUpdates();
    }
    state.SetItemsProcessed(state.iterations() * kEdits);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<std::pair<const char*, Backend>> backends{{"SQLite", Backend::SQLite}};
    if (test::postgresAvailable())
        backends.push_back({"PostgreSQL", Backend::PostgreSQL});
    for (const auto& [name, backend] : backends) {
        benchmark::RegisterBenchmark((std::string("Dataset/OpenAndScroll100k/") + name).c_str(), openAndScroll, backend)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0);
        benchmark::RegisterBenchmark((std::string("Dataset/Apply1000CachedEdits/") + name).c_str(), applyCachedEdits,
                                     backend)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto& d : databases)
        d.reset();
    return 0;
}
