#pragma once
// What the database benchmarks share: a statement run with numeric parameters, and a main that
// registers each benchmark once a backend (SQLite; PostgreSQL when KAVRO_TEST_DB is set) and runs them
// on the offscreen platform with the stored packages.
#include "TestDatabase.h"

#include "dbpackages/StoredPackages.h"
#include "platform/db/Query.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <functional>
#include <initializer_list>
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

} // namespace kavro::bench
