// The invoice routines on an invoice of 500 items with purchase orders, on each backend: the tax
// lines generated from the items and the validation that rewrites the divergences.
//
//   kavro_dbpackages_bench                                  SQLite
//   KAVRO_TEST_DB=postgresql://... kavro_dbpackages_bench   SQLite and PostgreSQL
//
// Target on SQLite: each under 100 ms.
#include "TestDatabase.h"

#include "dbpackages/PKG_NOTA_ENTRADA.h"
#include "dbpackages/PKG_TRIBUTACAO_ENTRADA.h"
#include "dbpackages/StoredPackages.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

using namespace kavro;
using namespace kavro::db;
using namespace kavro::dbpackages;

namespace {

// Times two invoice routines on one generated invoice. main registers both benchmarks per backend,
// and both go through run, which fetches the filled database before its timed loop and then calls
// the routine through a function pointer. The database is built on first request and shared
// afterwards, so a routine meets whatever earlier passes and the other benchmark left there.
// Quantities, prices and weights follow from the item number by remainders, so the starting data
// is the same in every run.
constexpr int kItens = 500;
constexpr double kNota = 1;

std::unique_ptr<test::TestDatabase> databases[2];

// Binds each value as floating point, integer keys included; a name that occurs several times in
// the statement, such as :V, is given once.
void exec(const Database& db, const QString& sql, std::initializer_list<std::pair<const char*, double>> values = {})
{
    Query q(db);
    q.sql() << sql;
    for (const auto& [name, value] : values)
        q.paramByName(name).setAsFloat(value);
    q.execSql();
}

// An invoice of kItens items of 50 materials and four CFOPs, each item on an order item; every tenth
// item priced above its order, every seventh beyond its open quantity, a physical receipt per material.
test::TestDatabase& benchDatabase(Backend backend)
{
    // The library may call a benchmark function several times while it looks for an iteration
    // count; keeping the database spares a new fill.
    auto& slot = databases[backend == Backend::SQLite ? 0 : 1];
    if (slot)
        return *slot;
    slot = std::make_unique<test::TestDatabase>(backend);
    const Database& db = slot->db();
    inTransaction(db, [&] {
        exec(db, "INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, OBRIGATORIO_TITULO_PAGAR)"
                 " VALUES (1, 'COMPRA', 1)");
        exec(db, "INSERT INTO KAVRO_MAT.PARAMETRO_MATERIAIS (CODIGO_EMPRESA, TOLERANCIA_RECEPCAO_FISICA) VALUES (1, 1)");
        exec(db, "INSERT INTO KAVRO_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA) VALUES (2026, 1, 1)");
        for (int m = 1; m <= 50; ++m)
            exec(db, "INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (:M, 'MATERIAL', 'KG')",
                 {{"M", m}});
        double total = 0;
        for (int i = 1; i <= kItens; ++i) {
            // Item 10 has quantity 13 and price 13: the order holds 169, the invoice 185.9. Item 7
            // has quantity 10 and price 10: the invoice holds 10 for 100, the order 9 for 90, so
            // the unit price still agrees. Item 70 differs in both.
            const double quantidade = 10 + i % 7, preco = 3 + i % 11;
            const double valor = quantidade * preco * (i % 10 == 0 ? 1.1 : 1);
            total += valor;
            exec(db,
                 "INSERT INTO KAVRO_MAT.ITEM_COMPRA (SEQUENCIAL_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL,"
                 " QUANTIDADE, VALOR_TOTAL) VALUES (:I, 2026, 1, :M, :Q, :V)",
                 {{"I", i}, {"M", 1 + i % 50}, {"Q", quantidade - (i % 7 == 0 ? 1 : 0)}, {"V", (quantidade - (i % 7 == 0 ? 1 : 0)) * preco}});
            exec(db,
                 "INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE_UND,"
                 " UNIDADE_ENTRADA, VALOR_TOTAL, SEQUENCIAL_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_NATUREZA_OPERACAO,"
                 " BASE_CALCULO_ICMS, ICMS, VALOR_ICMS, BASE_CALCULO_IPI, IPI, VALOR_IPI, BASE_CALCULO_PIS, ALIQUOTA_PIS, VALOR_PIS,"
                 " BASE_CALCULO_COFINS, ALIQUOTA_COFINS, VALOR_COFINS)"
                 " VALUES (:I, :NOTA, :M, :Q, 'KG', :V, :I, 2026, 1, :CFOP, :V, 12, :ICMS, :V, 5, :IPI, :V, 1.65, :PIS, :V, 7.6, :COFINS)",
                 {{"I", i}, {"NOTA", kNota}, {"M", 1 + i % 50}, {"Q", quantidade}, {"V", valor}, {"CFOP", 1101 + i % 4},
                  {"ICMS", valor * 0.12}, {"IPI", valor * 0.05}, {"PIS", valor * 0.0165}, {"COFINS", valor * 0.076}});
        }
        // The header follows its items because its totals need the sum from the loop.
        exec(db,
             "INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, SEQUENCIAL_CATEGORIA_ENTRADA,"
             " SITUACAO, TOTAL_PRODUTOS, VALOR_TOTAL) VALUES (:NOTA, 1, 777, '1', 1, 'A', :T, :T)",
             {{"NOTA", kNota}, {"T", total}});
        // The receipt carries the invoice's company, number 777 and series, not kNota, so these
        // must stay equal to the header's.
        exec(db, "INSERT INTO KAVRO_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_DOCUMENTO, NUMERO_NOTA_ENTRADA,"
                 " SERIE) VALUES (1, 1, 'N', 777, '1')");
        // The ten items of a material add up to between 124 and 136 units. Material 2 is billed
        // 127 and weighed 130; material 3, like every third one, is weighed 100 against 130
        // billed.
        for (int m = 1; m <= 50; ++m)
            exec(db,
                 "INSERT INTO KAVRO_VEN.ITEM_RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_MATERIAL, QUANTIDADE, PESO)"
                 " VALUES (1, :M, 100, :P)",
                 {{"M", m}, {"P", m % 3 == 0 ? 100 : 130}});
    });
    return *slot;
}

void run(benchmark::State& state, Backend backend, void (*routine)(const Database&, double))
{
    const Database& db = benchDatabase(backend).db();
    // The transaction's start and end are inside the timed loop and count towards the result.
    for (auto _ : state)
        inTransaction(db, [&] { routine(db, kNota); });
}

void geraTributacao(benchmark::State& s, Backend b) { run(s, b, &PKG_TRIBUTACAO_ENTRADA::GERA_TRIBUTACAO_ITEM); }
void validarNota(benchmark::State& s, Backend b) { run(s, b, &PKG_NOTA_ENTRADA::VALIDAR_NOTA); }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    registerStoredPackages();
    std::vector<std::pair<const char*, Backend>> backends{{"SQLite", Backend::SQLite}};
    if (test::postgresAvailable())
        backends.push_back({"PostgreSQL", Backend::PostgreSQL});
    for (const auto& [name, backend] : backends) {
        benchmark::RegisterBenchmark((std::string("Nota500Itens/GeraTributacaoItem/") + name).c_str(), geraTributacao, backend)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Nota500Itens/ValidarNota/") + name).c_str(), validarNota, backend)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The array is static and would outlive app, so the databases are closed here while the Qt
    // application object still exists.
    for (auto& d : databases)
        d.reset();
    return 0;
}
