// The slip generation run: 1,000 new slips (numbered, rendered, stored and merged into one print),
// and runs over 1,000 and 10,000 titles whose slips are stored (operation "I", while invoicing:
// nothing merged), each stored slip written back to a file. The titles of a run are the keys of the
// IN-list table, so the two stored runs show how the selection grows with its keys.
//
//   kavro_geracao_boletos_bench                                  SQLite
//   KAVRO_TEST_DB=postgresql://... kavro_geracao_boletos_bench   SQLite and PostgreSQL
//
// Targets on SQLite: the 1,000 new slips under 30 s; the 10,000 stored ones under 10 s; on either
// backend the stored runs linear in their titles (10,000 in about ten times the 1,000).
#include "BancosBench.h"
#include "BoletosArmazenados.h"

#include "banking/boletos/U_EdocImpressaoBoleto.h"
#include "core/U_KAVRO_ClausulaIn.h"
#include "framework/widgets/FramedForm.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogService.h"

#include <memory>
#include <string>

using namespace kavro;
using namespace kavro::db;

namespace {

constexpr int kTitulosGeracao = 10000;
constexpr int kNovosGeracao = 1000;

std::unique_ptr<test::TestDatabase> bancosGeracao[2];

test::TestDatabase& bancoGeracao(Backend backend)
{
    auto& slot = bancosGeracao[backend == Backend::SQLite ? 0 : 1];
    if (slot)
        return *slot;
    slot = std::make_unique<test::TestDatabase>(backend);
    const Database& db = slot->db();
    Database::setAlias(QStringLiteral("Data_Base"), db);
    using bench::executaSqlBench;
    inTransaction(db, [&] {
        executaSqlBench(db, "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, CEP)"
                            " VALUES (1, 'FRIGORIFICO', '12345678000195', 'RUA A', '10', 'CENTRO', 'GOIANIA', 'GO', '74000000')");
        bench::insereCobrancaBoletos(db);
        for (int n = 1; n <= kTitulosGeracao; ++n) {
            executaSqlBench(db, "INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_EMPRESA) VALUES (:N, :N, 1)", {{"N", n}});
            executaSqlBench(db, "INSERT INTO KAVRO_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL,"
                                " CODIGO_CLIENTE, NUMERO_TITULO, DATA_EMISSAO, DATA_VENCIMENTO, VALOR, MULTA, MORA_DIARIA, CODIGO_BANCO,"
                                " ID_ESPECIE_COBRANCA) VALUES (:N, 1, 1, 1, 'T', '2025-02-10', '2025-03-10', :V, 2, 0.5, 237, 1)",
                            {{"N", n}, {"V", 100 + n % 900}});
            executaSqlBench(db, "INSERT INTO KAVRO_FIN.RELACIONAMENTO_TITULO_RECEBER (ID_RELACIONAMENTO_TITULO_REC, SEQUENCIAL_TITULO_RECEBER,"
                                " SEQUENCIAL_PEDIDO, SEQUENCIAL_NOTA_SAIDA) VALUES (:N, :N, 0, :N)", {{"N", n}});
        }
    });
    Database::removeAlias(QStringLiteral("Data_Base"));
    bench::estatisticasComoEmUso(db);
    return *slot;
}

void geraNovos(benchmark::State& state, Backend backend)
{
    const Database& db = bancoGeracao(backend).db();
    Database::setAlias(QStringLiteral("Data_Base"), db);
    ui::ScopedScriptedDialogs dialogos;
    ui::ScopedRecordingDesktop desktop;
    bench::notasGeracao(db, kNovosGeracao);
    for (auto _ : state) {
        state.PauseTiming();
        bench::executaSqlBench(db, "DELETE FROM KAVRO_FIN.TITULO_RECEBER_BOLETO");
        bench::executaSqlBench(db, "UPDATE KAVRO_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = NULL");
        framework::FormPtr<banking::boletos::TF_eDocImpressaoBoleto> form(
            framework::makeForm<banking::boletos::TF_eDocImpressaoBoleto>());
        state.ResumeTiming();
        if (!form->GerarBoleto("A", "I", 0, QDate(2025, 3, 1), QString(), false, false, false))
            state.SkipWithError("the run failed");
    }
    if (desktop.printed.size() != qsizetype(state.iterations()))
        state.SkipWithError("no merged print");
    state.counters["titles"] = kNovosGeracao;
    Database::removeAlias(QStringLiteral("Data_Base"));
}

void armazenados(benchmark::State& state, Backend backend, int titulos)
{
    const Database& db = bancoGeracao(backend).db();
    Database::setAlias(QStringLiteral("Data_Base"), db);
    ui::ScopedScriptedDialogs dialogos;
    ui::ScopedRecordingDesktop desktop;
    bench::notasGeracao(db, titulos);
    bench::gravaBoletosArmazenados(db, titulos);
    for (auto _ : state) {
        if (const char* falha = bench::geraBoletosArmazenados(state); *falha)
            state.SkipWithError(falha);
    }
    if (!desktop.printed.isEmpty())
        state.SkipWithError("merged while invoicing");
    state.counters["titles"] = titulos;
    Database::removeAlias(QStringLiteral("Data_Base"));
}

} // namespace

int main(int argc, char** argv)
{
    return bench::executaBenchmarksPorBanco(
        argc, argv,
        [](const std::string& nome, Backend banco) {
            benchmark::RegisterBenchmark(("geraNovos1000/" + nome).c_str(), geraNovos, banco)
                ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
            for (const int titulos : {1000, kTitulosGeracao})
                benchmark::RegisterBenchmark(("armazenados" + std::to_string(titulos) + "/" + nome).c_str(), armazenados, banco, titulos)
                    ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
        },
        [] {
            for (auto& b : bancosGeracao)
                b.reset();
        });
}
