#pragma once
// What the database benchmarks share: a statement run with numeric parameters, and a main that
// registers each benchmark once a backend (SQLite; PostgreSQL when KAVRO_TEST_DB is set) and runs them
// on the offscreen platform with the stored packages.
#include "TestDatabase.h"

#include "dbpackages/StoredPackages.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kavro::bench {

inline void executaSqlBench(const db::Database& db, const QString& sql, std::initializer_list<std::pair<const char*, double>> valores = {})
{
    db::Query q(db);
    q.sql() << sql;
    for (const auto& [nome, valor] : valores)
        q.paramByName(nome).setAsFloat(valor);
    q.execSql();
}

// A database in use has its planner statistics (autovacuum gathers them): a bench gathers them on
// PostgreSQL after its load, or the server plans for one row a table. SQLite's stay as a new file has them.
inline void estatisticasComoEmUso(const db::Database& db)
{
    if (db.backend() == db::Backend::PostgreSQL)
        db.execNative(QStringLiteral("ANALYZE"));
}

// `registra` is called with each backend's name ("SQLite", "PostgreSQL") and backend; `libera` frees the
// bench databases before the program ends.
inline int executaBenchmarksPorBanco(int argc, char** argv, const std::function<void(const std::string&, db::Backend)>& registra,
                                     const std::function<void()>& libera = {})
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    dbpackages::registerStoredPackages();
    std::vector<std::pair<std::string, db::Backend>> bancos{{"SQLite", db::Backend::SQLite}};
    if (test::postgresAvailable())
        bancos.push_back({"PostgreSQL", db::Backend::PostgreSQL});
    for (const auto& [nome, banco] : bancos)
        registra(nome, banco);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (libera)
        libera();
    return 0;
}

// A bench's database a backend, made the first time a benchmark of that backend asks for it (a filter
// that runs none makes none) and filled by `prepara` in one unit of work.
class BancosPorBackend {
public:
    explicit BancosPorBackend(std::function<void(const db::Database&)> prepara) : prepara_(std::move(prepara)) {}

    const db::Database& banco(db::Backend backend)
    {
        std::unique_ptr<test::TestDatabase>& slot = bancos_[backend == db::Backend::SQLite ? 0 : 1];
        if (!slot) {
            slot = std::make_unique<test::TestDatabase>(backend);
            db::inTransaction(slot->db(), [&] { prepara_(slot->db()); });
        }
        return slot->db();
    }
    // Before the program ends.
    void libera()
    {
        for (auto& b : bancos_)
            b.reset();
    }

private:
    std::function<void(const db::Database&)> prepara_;
    std::unique_ptr<test::TestDatabase> bancos_[2];
};

using BenchmarkPorBanco = void (*)(benchmark::State&, db::Backend);

// Each benchmark ("Nota500Itens/RegrasImpostoEntrada/" and its function) registered once a backend, its
// name ending in the backend's, timed in milliseconds; `bancos` freed before the program ends.
inline int executaBenchmarksMsPorBanco(int argc, char** argv, std::initializer_list<std::pair<const char*, BenchmarkPorBanco>> benchmarks,
                                       BancosPorBackend& bancos)
{
    return executaBenchmarksPorBanco(
        argc, argv,
        [&benchmarks](const std::string& nome, db::Backend backend) {
            for (const auto& [prefixo, funcao] : benchmarks)
                benchmark::RegisterBenchmark((std::string(prefixo) + nome).c_str(), funcao, backend)->Unit(benchmark::kMillisecond);
        },
        [&bancos] { bancos.libera(); });
}

// The bench databases of the statically registered benchmarks: SQLite in bancos[0] and, when available,
// PostgreSQL in bancos[1], each prepared by `prepara`; freed before the program ends.
inline int executaBenchmarksComBancos(int argc, char** argv, std::unique_ptr<test::TestDatabase> (&bancos)[2],
                                      const std::function<void(const db::Database&)>& prepara)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    dbpackages::registerStoredPackages();
    bancos[0] = std::make_unique<test::TestDatabase>(db::Backend::SQLite);
    prepara(bancos[0]->db());
    if (test::postgresAvailable()) {
        bancos[1] = std::make_unique<test::TestDatabase>(db::Backend::PostgreSQL);
        prepara(bancos[1]->db());
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto& b : bancos)
        b.reset();
    return 0;
}

} // namespace kavro::bench
