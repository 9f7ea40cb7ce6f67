// The instalment generator: one generation of 1,000 instalments of a title with five cost shares,
// each title and its shares one unit of work with its own commit (target on SQLite: under 1 s of CPU
// time; the wall time, bound by one durable commit a title, is reported beside it).
//
//   kavro_geracao_parcelas_bench                                 SQLite
//   KAVRO_TEST_DB=postgresql://... kavro_geracao_parcelas_bench   SQLite and PostgreSQL
#include "BancosBench.h"

#include "payables/GeracaoParcelas.h"
#include "platform/db/Schema.h"
#include "platform/ui/DialogService.h"

#include <memory>

using namespace kavro;

namespace {

// Times geraParcelas making 1,000 instalments from one seeded title, on each database in turn.
// baseParcelas builds and fills a database on first use and registers it under the alias
// Data_Base, while geraParcelas itself is handed only the request and the result. After each
// iteration the generated rows are deleted with the clock stopped, so the next one starts from the
// same title and shares.
constexpr int kParcelas = 1000;

// Slot 0 holds SQLite, slot 1 the other backend; both stay empty until first asked for.
std::unique_ptr<test::TestDatabase> basesParcelas[2];

// The reference returned stays valid until the clean-up callback in main resets the slots.
test::TestDatabase& baseParcelas(db::Backend b)
{
    auto& slot = basesParcelas[b == db::Backend::SQLite ? 0 : 1];
    if (slot)
        return *slot;
    slot = std::make_unique<test::TestDatabase>(b);
    const db::Database& db = slot->db();
    db::Database::setAlias(QStringLiteral("Data_Base"), db);
    // The same name as the USERNAME of the employee inserted below, so the session's user can be
    // matched to an employee.
    db.session().userName = QStringLiteral("JOAO");
    db.session().company = 1;
    for (const char* sql :
         {"INSERT INTO KAVRO.CONFIG_KAVRO (ID_CONFIG, MOEDA_NACIONAL) VALUES (1, 1)",
          "INSERT INTO KAVRO_FIN.ESPECIE_TITULO (SEQUENCIAL_ESPECIE_TITULO, CODIGO_ESPECIE, DESCRICAO) VALUES (1, 'DUP', 'Duplicata')",
          "INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME) VALUES (1, 'João', 'JOAO')",
          "INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_FORNECEDOR, NUMERO_TITULO,"
          " VALOR, DATA_EMISSAO, DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL, ORIGEM, SEQUENCIAL_ESPECIE_TITULO)"
          " VALUES (1, 1, 1, 10, 'B-1', 1000, '2026-01-01', '2026-02-01', '2026-02-01', 'M', 1)"})
        bench::executaSqlBench(db, QString::fromUtf8(sql));
    // Five shares of 200 add up to the title's value of 1,000; they go to cost objects 11 to 15.
    for (int i = 1; i <= 5; ++i)
        bench::executaSqlBench(db,
                               QStringLiteral("INSERT INTO KAVRO_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR,"
                                              " CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR) VALUES (:id, 1, 3101, :objeto, 200)"),
                               {{"id", double(i)}, {"objeto", double(10 + i)}});
    // The seeded rows carry hand-written keys from 1 to 5. Starting both sequences at 1000 keeps
    // the generated keys from colliding with them.
    db::Migration m;
    m.version = 9441;
    m.name = QStringLiteral("9441_chaves_bench.sql");
    m.script = QStringLiteral("ALTER SEQUENCE KAVRO_FIN.SQ_TITULO_PAGAR RESTART WITH 1000;\n"
                              "ALTER SEQUENCE KAVRO_FIN.SQ_CUSTO_TITULO_PAGAR RESTART WITH 1000;\n");
    db::migrate(db, {m});
    return *slot;
}

void geraParcelasBench(benchmark::State& state, db::Backend b)
{
    const db::Database& db = baseParcelas(b).db();
    ui::ScopedScriptedDialogs dialogos;
    for (auto _ : state) {
        payables::EntradaParcelas e;
        e.titulo = 1;
        e.parcelas = kParcelas;
        e.prazo = payables::PrazoParcelas::ProjecaoDias;
        // The same day as the seeded title's due date.
        e.base = QDate(2026, 2, 1);
        payables::SaidaParcelas s;
        payables::geraParcelas(e, s);
        // Anything but 1,000 created titles marks the run as failed, so a generation that stops
        // early does not pass for a fast one.
        if (s.criados != kParcelas)
            state.SkipWithError("unexpected count of titles");
        // The deletes below are clean-up and would otherwise count as generation time.
        state.PauseTiming();
        // Shares go before their titles, so none is left pointing to a deleted title; key 1 is the
        // seeded title and stays. The sequences are not set back, so the next iteration draws
        // higher keys.
        bench::executaSqlBench(db, QStringLiteral("DELETE FROM KAVRO_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR <> 1"));
        bench::executaSqlBench(db, QStringLiteral("DELETE FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR <> 1"));
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char** argv)
{
    return bench::executaBenchmarksPorBanco(
        argc, argv,
        [](const std::string& nome, db::Backend b) {
            // The backend is captured by value because the registered function runs after this
            // callback has returned.
            benchmark::RegisterBenchmark(("BM_InstalmentGeneration1000/" + nome).c_str(), [b](benchmark::State& s) { geraParcelasBench(s, b); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
        },
        [] {
            // Resetting a slot that was never filled does nothing, so this also holds for a run on
            // SQLite alone.
            basesParcelas[0].reset();
            basesParcelas[1].reset();
        });
}
