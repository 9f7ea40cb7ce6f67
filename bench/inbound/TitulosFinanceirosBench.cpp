// The advance list and the receivables list of the payable-titles tab over 10,000 titles of one
// supplier group (a head office and two branches): every advance with its supplier advance, a due
// date paid in part on every other one and a refund receivable on every tenth; the receivables of one
// client, as the dialogs open them.
//
//   kavro_titulos_financeiros_bench                                  SQLite
//   KAVRO_TEST_DB=postgresql://... kavro_titulos_financeiros_bench   SQLite and PostgreSQL
//
// Target on SQLite: each opening under 1 s.
#include "BancosBench.h"
#include "TestDatabase.h"

#include "dbpackages/StoredPackages.h"
#include "inbound/financeiro/AdiantamentosNota.h"
#include "inbound/financeiro/CompensacaoNota.h"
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

constexpr int kTitulosFinanceiros = 10000;

// One slot for each backend, 0 for SQLite and 1 for the other, empty until the backend is first
// asked for.
std::unique_ptr<test::TestDatabase> bancosTitulosFinanceiros[2];

// Loads the database of a backend on the first call and returns the same one afterwards, so both
// benchmarks read the same rows. They call it before their timing loops, which keeps the load out
// of the measured time. The reference holds until main's last callback resets the slot.
test::TestDatabase& bancoTitulosFinanceiros(Backend backend)
{
    auto& slot = bancosTitulosFinanceiros[backend == Backend::SQLite ? 0 : 1];
    if (slot)
        return *slot;
    slot = std::make_unique<test::TestDatabase>(backend);
    const Database& db = slot->db();
    inTransaction(db, [&] {
        // Both branches carry the head office's CGC in CGC_MATRIZ, while the head office leaves it
        // null; that link is what makes the three suppliers one group.
        for (const char* s : {"INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC) VALUES (1, 'MATRIZ', '77000000000100')",
                              "INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, CGC_MATRIZ) VALUES (2, 'FILIAL A', '77000000000200', '77000000000100')",
                              "INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, CGC_MATRIZ) VALUES (3, 'FILIAL B', '77000000000300', '77000000000100')",
                              "INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (7, 'CLIENTE')",
                              "INSERT INTO KAVRO_FIN.ESPECIE_TITULO (SEQUENCIAL_ESPECIE_TITULO, CODIGO_ESPECIE, DESCRICAO) VALUES (1, 'DM', 'DUPLICATA')",
                              "INSERT INTO KAVRO_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO) VALUES (300, 'CLIENTES')",
                              "INSERT INTO KAVRO_FIN.INDICE (CODIGO_INDICE, DESCRICAO, CIFRA) VALUES (1, 'REAL', 'R$')"})
            bench::executaSqlBench(db, s);
        // The loop number is the key in every table it fills, so title, advance, due date, refund
        // and receivable 20 all belong together.
        for (int t = 1; t <= kTitulosFinanceiros; ++t) {
            // 1 + t % 3 deals the titles out in turn: t = 1 goes to supplier 2, t = 2 to supplier
            // 3, t = 3 to supplier 1. Each supplier ends up with about a third of them.
            bench::executaSqlBench(db,
                                      "INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR,"
                                      " NUMERO_TITULO, VALOR, ORIGEM, DATA_BAIXA) VALUES (:T, 1, :F, 'ADT', 1000, 'A', SYSDATE)",
                                      {{"T", t}, {"F", 1 + t % 3}});
            bench::executaSqlBench(db,
                                      "INSERT INTO KAVRO_FIN.ADIANTAMENTO_FORNECEDOR (ID_ADIANTAMENTO_FORNECEDOR, SEQUENCIAL_TITULO_PAGAR,"
                                      " ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA) VALUES (:T, :T, 2026, :T)",
                                      {{"T", t}});
            // Even titles only, so 5,000 rows; each is a due date of 100 paid in full against a
            // title of 1,000.
            if (t % 2 == 0)
                bench::executaSqlBench(db,
                                          "INSERT INTO KAVRO_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_VENCIMENTO_NOTA, SEQUENCIAL_NOTA_ENTRADA,"
                                          " SEQUENCIAL_TITULO_PAGAR, VALOR, VALOR_PAGO) VALUES (:T, 1, :T, 100, 100)",
                                          {{"T", t}});
            // 1,000 rows, for t = 10, 20 and so on. The receivable named here is the one the next
            // statement inserts under the same number.
            if (t % 10 == 0)
                bench::executaSqlBench(db,
                                          "INSERT INTO KAVRO_FIN.ADIANTAMENTO_RESARCIMENTO (ID_ADIANTAMENTO_FORNECEDOR, SEQUENCIAL_TITULO_RECEBER)"
                                          " VALUES (:T, :T)",
                                          {{"T", t}});
            bench::executaSqlBench(db,
                                      "INSERT INTO KAVRO_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_CLIENTE,"
                                      " CODIGO_ESPECIE, NUMERO_TITULO, DATA_VENCIMENTO, VALOR, CODIGO_INDICE, CODIGO_EMPENHO)"
                                      " VALUES (:T, 1, 7, 'DM', 'REC', SYSDATE, 50, 1, 300)",
                                      {{"T", t}});
        }
    });
    // Runs after the load's transaction has ended, when all the rows are in place.
    bench::estatisticasComoEmUso(db);
    return *slot;
}

void abreAdiantamentos(benchmark::State& state, Backend backend)
{
    const Database& db = bancoTitulosFinanceiros(backend).db();
    Query q(db);
    // The query is set up once; an iteration then pays only for closing, binding, opening and
    // counting.
    inbound::preparaListaAdiantamentos(q);
    for (auto _ : state) {
        q.close();
        // This is the CGC of branch A, not of the head office, so the list is asked for from a
        // member of the group that has to be tied to the others through CGC_MATRIZ.
        q.paramByName("CGC_FORNECEDOR").setAsString(QStringLiteral("77000000000200"));
        q.paramByName("CODIGO_EMPRESA").setAsFloat(1);
        q.open();
        benchmark::DoNotOptimize(q.recordCount());
    }
    // The query is closed at the top of an iteration and not at its end, so the last result is
    // still open here and can be counted.
    state.counters["linhas"] = q.recordCount();
}

void abreRecebiveis(benchmark::State& state, Backend backend)
{
    const Database& db = bancoTitulosFinanceiros(backend).db();
    Query q(db);
    q.sql() = inbound::sqlTituloCompensacao();
    for (auto _ : state) {
        q.close();
        q.paramByName("CODIGO_CLIENTE").setAsFloat(7);
        q.paramByName("CODIGO_EMPRESA").setAsFloat(0);
        q.paramByName("MOEDA").setAsFloat(0);
        // The due dates were loaded with entry note 1, so note 500 owns none of them.
        q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(500);
        q.open();
        benchmark::DoNotOptimize(q.recordCount());
    }
    state.counters["linhas"] = q.recordCount();
}

} // namespace

int main(int argc, char** argv)
{
    // The first callback registers both benchmarks for the backend it is given, with the backend's
    // name at the end of theirs to tell the results apart.
    return bench::executaBenchmarksPorBanco(
        argc, argv,
        [](const std::string& name, Backend backend) {
            benchmark::RegisterBenchmark((std::string("TitulosAdiantamento10000/Abre/") + name).c_str(), abreAdiantamentos, backend)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((std::string("TitulosCompensacao10000/Abre/") + name).c_str(), abreRecebiveis, backend)
                ->Unit(benchmark::kMillisecond);
        },
        [] {
            // The slots have static lifetime; without this reset the databases would be closed
            // only after main had returned.
            for (auto& d : bancosTitulosFinanceiros)
                d.reset();
        });
}
