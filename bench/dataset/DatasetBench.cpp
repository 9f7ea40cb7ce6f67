// The dataset's heavy paths on each backend: opening and scrolling a browse query of 100,000 rows,
// applying 1,000 cached edits through an update object, and a keyed one-row select run 10,000 times
// through one dataset (on SQLite side by side with the same statement stepped through the C API:
// target, at most 3 times its CPU time).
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
#include <QSqlDriver>
#include <benchmark/benchmark.h>
#include <ctime>
#include <memory>
#include <sqlite3.h>

using namespace kavro;
using namespace kavro::db;

namespace {

constexpr int kRows = 100000;
constexpr int kEdits = 1000;
constexpr int kKeyed = 10000;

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

// CPU seconds of this thread: the machine may be shared, and a ratio of wall times then says little.
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The key of the nth select: spread over the table, so that each reads another page.
int keyOf(int n) { return 1 + int((qint64(n) * 7919) % kRows); }

// Opens the dataset again for each key and reads its row; answers the seconds taken.
double keyedSelectsThroughDataset(const Database& db)
{
    Query q(db);
    q.sql() << "SELECT ID, NOME, VALOR, DATA FROM KAVRO.TESTE_BENCH WHERE ID = :ID";
    double sum = 0;
    const double start = threadSeconds();
    for (int n = 0; n < kKeyed; ++n) {
        q.close();
        q.paramByName("ID").setAsFloat(keyOf(n));
        q.open();
        sum += q.fieldByName("VALOR").asFloat() + double(q.fieldByName("NOME").asString().size());
    }
    const double took = threadSeconds() - start;
    benchmark::DoNotOptimize(sum);
    return took;
}

// The same statement prepared once on the connection's handle and stepped through the C API, its
// values read as the dataset reads them (the text as UTF-8 into a QString).
double keyedSelectsThroughCApi(const Database& db)
{
    const QVariant h = db.qt().driver()->handle();
    sqlite3* handle = *static_cast<sqlite3* const*>(h.constData());
    sqlite3_stmt* stmt = nullptr;
    const QByteArray sql = "SELECT ID, NOME, VALOR, DATA FROM " + physicalName("KAVRO", "TESTE_BENCH", Backend::SQLite).toUtf8()
                           + " WHERE ID = ?";
    if (sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        return 0;
    double sum = 0;
    const double start = threadSeconds();
    for (int n = 0; n < kKeyed; ++n) {
        sqlite3_bind_double(stmt, 1, keyOf(n));
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            const QString nome = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)),
                                                   sqlite3_column_bytes(stmt, 1));
            sum += sqlite3_column_double(stmt, 2) + double(nome.size());
        }
        sqlite3_reset(stmt);
    }
    const double took = threadSeconds() - start;
    sqlite3_finalize(stmt);
    benchmark::DoNotOptimize(sum);
    return took;
}

void keyedSelect(benchmark::State& state, Backend backend)
{
    const Database& db = benchDatabase(backend).db();
    double dataset = 0, capi = 0;
    for (auto _ : state) {
        if (backend == Backend::SQLite)
            capi += keyedSelectsThroughCApi(db);
        dataset += keyedSelectsThroughDataset(db);
    }
    const double runs = double(state.iterations());
    state.counters["dataset_cpu_ms"] = 1000 * dataset / runs;
    if (backend == Backend::SQLite) {
        state.counters["capi_cpu_ms"] = 1000 * capi / runs;
        state.counters["ratio"] = capi > 0 ? dataset / capi : 0;
        state.counters["ratio_target"] = 3;
    }
    state.SetItemsProcessed(state.iterations() * kKeyed);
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
        benchmark::RegisterBenchmark((std::string("Dataset/KeyedSelect10k/") + name).c_str(), keyedSelect, backend)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto& d : databases)
        d.reset();
    return 0;
}
