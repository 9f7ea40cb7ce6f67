// The financial distribution of an item: 1,000 ticked trip expenses written as distribution rows and
// marked in one unit of work, and the unified chart's account search over 20,000 accounts.
//
//   kavro_distribuicao_item_bench                                  SQLite
//   KAVRO_TEST_DB=postgresql://... kavro_distribuicao_item_bench   SQLite and PostgreSQL
//
// Targets on SQLite: under 300 ms each.
#include "BancosBench.h"
#include "TestDatabase.h"

#include "inbound/custos/DespesaViagemItem.h"
#include "inbound/custos/DetalheDistribuicaoItem.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/DialogService.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>

using namespace kavro;
using namespace kavro::db;

namespace {

// Times two operations on one filled database per backend: writing a batch of expenses as
// distribution rows, and searching the accounts. bancoDistribuicao inserts the rows on first use,
// so both benchmarks work on the same data. gravaDespesas puts the expenses back to unwritten with
// the clock paused and times only the write, while pesquisaContaUnificada times building, opening
// and counting the search. Each points the alias "Data_Base" at its database for its run and
// removes it at the end.
constexpr int kDespesasBench = 1000;
constexpr int kContasBench = 20000;
constexpr double kNotaDistribuicaoBench = 1;

std::unique_ptr<test::TestDatabase> bancosDistribuicao[2];

test::TestDatabase& bancoDistribuicao(Backend backend)
{
    auto& slot = bancosDistribuicao[backend == Backend::SQLite ? 0 : 1];
    if (slot)
        return *slot;
    slot = std::make_unique<test::TestDatabase>(backend);
    const Database& db = slot->db();
    // One transaction holds all of the roughly 41,000 inserts, which spares a commit for each row.
    inTransaction(db, [&] {
        bench::executaSqlBench(db, "INSERT INTO KAVRO_GER.GRUPO_EMPENHO (CODIGO_GRUPO_EMPENHO, DESCRICAO, TIPO) VALUES (1, 'DESPESAS', 'D')");
        bench::executaSqlBench(db, "INSERT INTO KAVRO_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, CODIGO_EMPRESA) VALUES (1, 1)");
        bench::executaSqlBench(db,
                               "INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                               " CODIGO_ALMOXARIFADO, VALOR_TOTAL) VALUES (1, :NOTA, 1, 1, 100000)",
                               {{"NOTA", kNotaDistribuicaoBench}});
        // Each number c makes a chart account of company 1 and an EMPENHO row that points to it,
        // so the search has exactly kContasBench pairs to offer.
        for (int c = 1; c <= kContasBench; ++c) {
            bench::executaSqlBench(db,
                                   "INSERT INTO KAVRO_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO, POSSUI_CENTRO_CUSTO)"
                                   " VALUES (:C, 1, :C, 'CONTA', 1)",
                                   {{"C", c}});
            bench::executaSqlBench(db,
                                   "INSERT INTO KAVRO_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, TIPO_EMPENHO_FINANCEIRO, ATIVO, CODIGO_GRUPO_EMPENHO,"
                                   " CODIGO_CONTA_CONTABIL) VALUES (:C, 'CONTA DE DESPESA', 1, 1, 1, :C)",
                                   {{"C", c}});
        }
        // The account is 1 + d % 50: expense 1 goes to account 2, expense 49 to account 50 and
        // expense 50 to account 1. The 1,000 expenses thus share 50 accounts, 20 on each.
        for (int d = 1; d <= kDespesasBench; ++d)
            bench::executaSqlBench(db,
                                   "INSERT INTO KAVRO_FIS.CTE_VIAGEM_DESPESA (ID_CTE_VIAGEM_DESPESA, ID_CTE_VIAGEM, CODIGO_FORNECEDOR,"
                                   " CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO, QUANTIDADE, DESPESA_VALOR) VALUES (:D, 1, 101, :C, 1, 10, 12.5)",
                                   {{"D", d}, {"C", 1 + d % 50}});
    });
    return *slot;
}

void gravaDespesas(benchmark::State& state, Backend backend)
{
    const Database& db = bancoDistribuicao(backend).db();
    Database::setAlias(QStringLiteral("Data_Base"), db);
    ui::ScopedScriptedDialogs dialogos;
    Query item(db);
    item.sql() << "SELECT * FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 1";
    item.open();
    // Declared before despesas, which is given its address: locals are destroyed in reverse order,
    // so the update object outlives the query that points to it.
    UpdateSQL upd;
    Query despesas(db);
    despesas.sql() = inbound::DespesaViagemSql::viagemDespesa();
    despesas.setCachedUpdates(true);
    inbound::DespesaViagemSql::montaUpdViagemDespesa(upd);
    despesas.setUpdateObject(&upd);
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration leaves the expenses written and linked to their distribution rows.
        // Removing the rows and clearing the links, outside the measured time, gives the next
        // iteration the same 1,000 expenses to write.
        bench::executaSqlBench(db, "DELETE FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA");
        bench::executaSqlBench(db, "UPDATE KAVRO_FIS.CTE_VIAGEM_DESPESA SET ID_OBJETO_CUSTO_ITEM_ENTRADA = NULL");
        // The query is closed and opened again so that it reads the expenses after the reset;
        // supplier 101 is the one bancoDistribuicao gave them.
        despesas.close();
        despesas.paramByName(QStringLiteral("codigo_fornecedor")).setAsFloat(101);
        despesas.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(1);
        despesas.open();
        // Made writable after the open and before marcaDespesas, which is to tick the rows.
        despesas.fieldByName(QStringLiteral("SELECIONADO")).readOnly = false;
        QList<double> chaves;
        // readRow visits each row by index to collect its key, and the full list of keys then goes
        // to marcaDespesas.
        for (int r = 0; r < despesas.recordCount(); ++r)
            despesas.readRow(r, [&] { chaves << despesas.fieldByName(QStringLiteral("ID_CTE_VIAGEM_DESPESA")).asFloat(); });
        inbound::marcaDespesas(despesas, chaves, inbound::MarcaDespesa::Todos);
        state.ResumeTiming();
        // The only call inside the measured time; its result must equal the number of expenses
        // inserted.
        if (inbound::gravaDespesasDistribuicao(despesas, item) != kDespesasBench)
            state.SkipWithError("not every expense was written");
    }
    Database::removeAlias(QStringLiteral("Data_Base"));
}

void pesquisaContaUnificada(benchmark::State& state, Backend backend)
{
    const Database& db = bancoDistribuicao(backend).db();
    Database::setAlias(QStringLiteral("Data_Base"), db);
    for (auto _ : state) {
        // The query is made inside the loop, so generating the SQL, binding the company and
        // opening the result are all measured.
        Query q(db);
        q.sql() << inbound::sqlPesquisaContaItem(inbound::ModoContaItem::Unificado, 0);
        q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(1);
        q.open();
        // All accounts were inserted for company 1, the company bound above, so a count other than
        // 20,000 means the search dropped or repeated some.
        if (q.recordCount() != kContasBench)
            state.SkipWithError("not every account was offered");
    }
    Database::removeAlias(QStringLiteral("Data_Base"));
}

} // namespace

int main(int argc, char** argv)
{
    return bench::executaBenchmarksPorBanco(
        argc, argv,
        [](const std::string& name, Backend backend) {
            benchmark::RegisterBenchmark((std::string("Despesas1000/GravaEMarca/") + name).c_str(), gravaDespesas, backend)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((std::string("Contas20000/PesquisaPlanoUnificado/") + name).c_str(), pesquisaContaUnificada, backend)
                ->Unit(benchmark::kMillisecond);
        },
        [] {
            for (auto& d : bancosDistribuicao)
                d.reset();
        });
}
