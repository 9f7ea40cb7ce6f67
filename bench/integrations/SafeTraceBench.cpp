// The traceability sending of one romaneio on SQLite: 20 orders, 2,000 boxes and 500 carcass rows,
// each order's document built from the production and slaughter tables, stored and sent through the
// stand-in of the service's library to a fake service on 127.0.0.1.
//
//   kavro_safetrace_bench
//
// Target: under 3 s.
#include "FakeHttpServer.h"
#include "ScopedSettings.h"
#include "TestDatabase.h"

#include "core/TDatabase.h"
#include "dbpackages/StoredPackages.h"
#include "integrations/ChamadaDLLSafeTrace.h"
#include "integrations/ConstrutorSafeTrace.h"
#include "integrations/SessaoIntegracao.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace kavro;

namespace {

// Seeds a SQLite test database with romaneio 700 of company 41, then times TIntegracaoSafeTrace
// sending it to a local HTTP server. criaRomaneio stores the server's address in the company's
// parameters, so the server has to exist before the rows are written. The sender is given a
// callback that fills each order's document from the same database handle, so seeding, reading and
// sending all meet in one database. Set-up and clean-up stand outside the timed loop.
constexpr int kPedidosSafeTrace = 20;
constexpr int kCaixasPorPedido = 100;
// Must not exceed 100: carcass ids are order * 100 + c, and a 101st carcass of order 701 would
// take 70201, the first id of order 702.
constexpr int kCarcacasPorPedido = 25;

void execSafeTraceBench(const db::Database& d, const QString& sql)
{
    db::Query q(d);
    q.sql() << sql;
    q.execSql();
}

// Writes the rows parents first (company, client, product, slaughter lot, then the orders) in one
// transaction, which also spares a commit for each of the several thousand inserts.
void criaRomaneio(const db::Database& d, const QString& url)
{
    db::Transaction t(d);
    execSafeTraceBench(d, "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, SIF) VALUES (41, 'FRIGO', '11111111000191', '4507')");
    // The path added to the server's address has to match the route that the benchmark registers,
    // or the posts would find no handler.
    execSafeTraceBench(d, "INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, INTEGRA_SAFE_TRACE, URL_SAFE_TRACE, USUARIO_SAFE_TRACE,"
                          " SENHA_SAFE_TRACE, DESTINATARIO_SAFE_TRACE) VALUES (41, 1, '" + url + "/leitorcarnes', 'frigo', 's3nha',"
                          " 'qualidade@frigo.com.br')");
    execSafeTraceBench(d, "INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, CGC, ATIVO_SAFE_TRACE) VALUES (10, '11222333000181', 1)");
    execSafeTraceBench(d, "INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, DESCRICAO, CODIGO_BARRA) VALUES (11, 'PICANHA', '7891111111116')");
    execSafeTraceBench(d, "INSERT INTO KAVRO_PEC.LOTE_ABATE (ID_LOTE_ABATE, SEQUENCIA, DATA_ABATE) VALUES (1, 7, '2026-12-01 06:30:00')");
    int caixa = 0;
    for (int p = 1; p <= kPedidosSafeTrace; ++p) {
        // Orders run from 701 to 720. The same number is reused as the key of the order's invoice,
        // item and production table, so the inserts below need no lookups to join them.
        const int pedido = 700 + p;
        execSafeTraceBench(d, QStringLiteral("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE,"
                                             " SEQUENCIAL_ROMANEIO) VALUES (%1, 41, 10, 700)").arg(pedido));
        execSafeTraceBench(d, QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SEQUENCIAL_PEDIDO)"
                                             " VALUES (%1, %1, %1)").arg(pedido));
        execSafeTraceBench(d, QStringLiteral("INSERT INTO KAVRO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO)"
                                             " VALUES (%1, %1, 11)").arg(pedido));
        // each order's boxes from its own production table, whose weighings debone 25 animals
        execSafeTraceBench(d, QStringLiteral("INSERT INTO KAVRO_PCP.ITEM_TABELA_PCP (ID_ITEM_TABELA_PCP, ID_TABELA_PCP) VALUES (%1, %1)").arg(pedido));
        for (int c = 1; c <= kCarcacasPorPedido; ++c) {
            // Order 701 gets ids 70101 to 70125 and order 720 gets 72001 to 72025. One id serves
            // the slaughter record, its quarter and its deboning weighing.
            const int id = pedido * 100 + c;
            execSafeTraceBench(d, QStringLiteral("INSERT INTO KAVRO_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, ID_LOTE_ABATE, SEQUENCIAL_ABATE,"
                                                 " SEXO, QTDE_DENTES, CODIGO_EMPRESA) VALUES (%1, 1, %2, 'M', 2, 41)").arg(id).arg(c));
            execSafeTraceBench(d, QStringLiteral("INSERT INTO KAVRO_PCP.QUARTEIO (ID_QUARTEIO, ID_REGISTRO_ABATE, BANDA) VALUES (%1, %1, 1)").arg(id));
            execSafeTraceBench(d, QStringLiteral("INSERT INTO KAVRO_PEC.PESAGEM_DESOSSA (ID_PESAGEM_DESOSSA, ID_ITEM_TABELA_PCP, DATA_PESAGEM,"
                                                 " ID_QUARTEIO) VALUES (%1, %2, '2026-12-02 08:00:00', %1)").arg(id).arg(pedido));
        }
        for (int b = 0; b < kCaixasPorPedido; ++b) {
            // Counts on across the orders, so box keys and CX- numbers stay unique: order 701 has
            // boxes 1 to 100, order 702 starts at 101.
            ++caixa;
            execSafeTraceBench(d, QStringLiteral("INSERT INTO KAVRO_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_ITEM_TABELA_PCP, NUMERO_CAIXA,"
                                                 " CODIGO_SIF, DATA_PRODUCAO, DATA_ABATE) VALUES (%1, %2, 'CX-%1', '4507', '2026-12-02', '2026-12-01')")
                                      .arg(caixa)
                                      .arg(pedido));
            // Ties the box to the order's item; the box number is both this row's key and the key
            // of the production entry inserted just above.
            execSafeTraceBench(d, QStringLiteral("INSERT INTO KAVRO_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO,"
                                                 " ID_LOTE_ENTRADA, SEQUENCIAL_PRODUTO, NUMERO_CAIXA, PESO) VALUES (%1, %2, %1, 11, 'CX-%1', 20.5)")
                                      .arg(caixa)
                                      .arg(pedido));
        }
    }
    t.commit();
}

void BM_EnvioRomaneioSafeTrace(benchmark::State& state)
{
    test::ScopedSettingsFile ajustes;
    test::FakeHttpServer servidor;
    // Answers each post to this path with the same short body, so the time measured holds next to
    // no work on the service's side.
    servidor.rota("POST", QStringLiteral("/leitorcarnes"), [](const test::PedidoHttp&) {
        test::RespostaHttp r;
        r.corpo = "OK recebido";
        return r;
    });
    test::TestDatabase banco{db::Backend::SQLite};
    banco.db().session().userName = QStringLiteral("BENCH");
    criaRomaneio(banco.db(), servidor.url());
    core::TDatabase host{QStringLiteral("Data_Base")};
    // The host shares the handle used for seeding, so the sender reads exactly the rows committed
    // above.
    host.attachHandle(banco.db());
    host.params() = {"SERVER NAME=" + db::ConnectionUrl::parse(banco.url()).path, "DEFAULT COMPANY=41"};
    // Set before the sender is built and cleared again after the loop, so the folder does not
    // outlast this benchmark.
    integrations::definePastaDLLSafeTrace(QStringLiteral(KAVRO_BINARY_DIR) + "/tests/integrations");
    // The callback holds host by reference; host is declared before envio and therefore destroyed
    // after it.
    integrations::TIntegracaoSafeTrace envio(host, [&host](double romaneio, const integrations::PedidoSafeTrace& p) {
        return integrations::preencherRomaneioSafeTrace(host.handle(), romaneio, p);
    });
    for (auto _ : state) {
        QString xml;
        envio.enviarRomaneioSafeTrace(xml, true, 41, 700);
    }
    // Requests received over the whole run divided by the iterations: 60 requests in 3 iterations
    // are reported as 20.
    state.counters["envios"] = double(servidor.pedidos().size()) / double(state.iterations());
    integrations::definePastaDLLSafeTrace({});
    // Sessions are closed here while the fake server is still alive; it goes only when the
    // function returns.
    integrations::SessaoIntegracao::fechaSessoes();
}
// A fixed count of three keeps the run short, where the library would otherwise choose the number
// of iterations itself.
BENCHMARK(BM_EnvioRomaneioSafeTrace)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Has to come before the benchmarks run, since the sending works on the database from its
    // first iteration.
    dbpackages::registerStoredPackages();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
