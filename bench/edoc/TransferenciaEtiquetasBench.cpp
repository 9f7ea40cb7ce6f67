// One transfer of 2,000 shipped boxes between two orders: LOCAL -> LOCAL (updates) and LOCAL -> REMOTO
// (copy into the master database and delete), each iteration on fresh databases.
//
//   kavro_transferencia_etiquetas_bench        SQLite
//
// Targets on SQLite: LOCAL -> LOCAL under 2 s, LOCAL -> REMOTO under 5 s.
#include "ScopedSettings.h"
#include "TestDatabase.h"

#include "core/U_KAVRO_ConexoesAjuste.h"
#include "expedicao/TransferenciaEtiquetas.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>

using namespace kavro;

namespace {

constexpr int kCaixasTransferencia = 2000;

void execTransferenciaBench(const db::Database& d, const QString& sql)
{
    db::Query q(d);
    q.sql() << sql;
    q.execSql();
}

// Prepares both ends of the transfer. Order 100 in the local database holds the boxes; order 200,
// also local, and order 300, in the master alone, are the two possible destinations.
void criaPedidos(const db::Database& local, const db::Database& mestre)
{
    // Client and product go into both databases, so that order 300 finds the same product 11 as
    // the boxes. The braced list copies the Database objects, so this relies on a copy reaching
    // the same database.
    for (const db::Database& d : {local, mestre}) {
        execTransferenciaBench(d, "INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (7, 'CLIENTE')");
        execTransferenciaBench(d, "INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO) VALUES (11, 1011, 'PICANHA')");
    }
    execTransferenciaBench(local, "INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_CLIENTE, SITUACAO) VALUES (100, 7, 'F')");
    execTransferenciaBench(local, "INSERT INTO KAVRO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO) VALUES (1001, 100, 11)");
    execTransferenciaBench(local, "INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_CLIENTE, SITUACAO) VALUES (200, 7, 'A')");
    execTransferenciaBench(local, "INSERT INTO KAVRO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO) VALUES (2001, 200, 11)");
    execTransferenciaBench(mestre, "INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_CLIENTE, SITUACAO) VALUES (300, 7, 'A')");
    execTransferenciaBench(mestre, "INSERT INTO KAVRO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO) VALUES (3001, 300, 11)");
    db::Transaction t(local);
    db::Query q(local);
    q.sql() << "INSERT INTO KAVRO_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, NUMERO_CAIXA, SEQUENCIAL_PRODUTO,"
               " PESO, QUANTIDADE) VALUES (:ID, 1001, :CAIXA, 11, 20, 1)";
    // The boxes all hang on item 1001 of order 100 and are numbered CX-000001 to CX-002000.
    for (int i = 1; i <= kCaixasTransferencia; ++i) {
        q.paramByName("ID").setAsInteger(i);
        q.paramByName("CAIXA").setAsString(QStringLiteral("CX-%1").arg(i, 6, 10, QLatin1Char('0')));
        q.execSql();
    }
    t.commit();
}

// Argument 0 moves the boxes to order 200 in the same database, argument 1 to order 300 in the
// master. A transfer empties its source, so each iteration builds both databases again with the
// clock stopped.
void BM_TransferenciaEtiquetas(benchmark::State& state)
{
    const bool remoto = state.range(0) == 1;
    size_t movidas = 0;
    for (auto _ : state) {
        state.PauseTiming();
        test::ScopedSettings ajustes;
        auto local = std::make_unique<test::TestDatabase>(db::Backend::SQLite);
        auto mestre = std::make_unique<test::TestDatabase>(db::Backend::SQLite);
        // The master is found through the settings, so its address must be in place before the
        // connections are requested below.
        ajustes.set(QLatin1String(core::kAjusteBancoMestre), mestre->url());
        db::Database::setAlias(QStringLiteral("Data_Base"), local->db());
        criaPedidos(local->db(), mestre->db());
        const edoc::ConexoesTransferencia c = edoc::conexoesTransferencia();
        db::Query grade(local->db());
        edoc::GradeCaixas g(grade);
        // The grid is prepared for the LOCAL side and opened on order 100, the source in both
        // cases.
        g.prepara(c, QStringLiteral("LOCAL"));
        g.abre(100, 0);
        std::vector<edoc::CaixaTransferencia> caixas;
        // Copies the rows into plain values, so the transfer works from a list and reading the
        // grid stays outside the measurement.
        for (grade.first(); !grade.eof(); grade.next())
            caixas.push_back(edoc::caixaDaGrade(grade));
        state.ResumeTiming();

        // From here to the next pause is the measured part: building the transfer object, moving
        // the boxes and counting them.
        edoc::TransferenciaEtiquetas t(c);
        // The first braces give the source and the second the destination; only the destination
        // differs between the two cases.
        const auto r = remoto ? t.transfere(caixas, {100, "LOCAL", 0}, {300, "REMOTO", 0})
                              : t.transfere(caixas, {100, "LOCAL", 0}, {200, "LOCAL", 0});
        movidas = r.movidas.size();

        state.PauseTiming();
        // Teardown goes from users to owners: grid, connections opened from the settings, alias,
        // and then the databases they refer to.
        grade.close();
        core::fechaConexoesDosAjustes();
        db::Database::removeAlias(QStringLiteral("Data_Base"));
        mestre.reset();
        local.reset();
        state.ResumeTiming();
    }
    // Boxes moved in the last iteration; anything below 2,000 means the time covers an incomplete
    // transfer.
    state.counters["caixas"] = double(movidas);
}
// The count is fixed at three because the untimed setup is long: a count chosen by the library
// from the measured time alone could repeat it many times.
BENCHMARK(BM_TransferenciaEtiquetas)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
