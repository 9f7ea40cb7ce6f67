// The Ravex route import on SQLite from a fake Ravex: 50 routes of 40 orders each, every route a new
// romaneio with its header and every order linked and committed.
//
//   kavro_ravex_rotas_bench
//
// Target: the whole import in under 10 s.
#include "FakeHttpServer.h"
#include "TestDatabase.h"

#include "core/TDatabase.h"
#include "dbpackages/StoredPackages.h"
#include "integrations/U_IntegracaoMonitoramentoViagens.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"

#include "BancosBench.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace kavro;

namespace {

constexpr int kRotas = 50;
constexpr int kPedidosPorRota = 40;

// Fills the database and the fake server side by side, so that the order numbers in the JSON
// replies are those of the rows in PEDIDO. The API row points at the server's own address, so the
// server must exist first.
void preparaRavexBench(const db::Database& banco, test::FakeHttpServer& servidor)
{
    db::Transaction t(banco);
    bench::executaSqlBench(banco, "INSERT INTO KAVRO_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA) VALUES (92, 'Ravex', '"
                                + servidor.url() + "', 'frigo', 'senha')");
    bench::executaSqlBench(banco, "INSERT INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, STORED_PROCEDURE)"
                            " VALUES (1, 92, 'Authenticate', '/token')");
    // The path ends in a question mark, ready for query parameters, while the fake registers plain
    // /rotas for it.
    bench::executaSqlBench(banco, "INSERT INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, STORED_PROCEDURE,"
                            " PONTEIRO_INTEGRACAO) VALUES (2, 92, 'obterRotas', '/rotas?', '01/03/2026 06:00:00')");
    // The fake knows only finished paths such as /rotas/R7/itens, so :id_rota has to be replaced
    // by the id from the route list for a request to find its reply.
    bench::executaSqlBench(banco, "INSERT INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, STORED_PROCEDURE)"
                            " VALUES (3, 92, 'obterItensRota', '/rotas/:id_rota/itens')");
    bench::executaSqlBench(banco, "INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, LAYOUT_INTEGRACAO, ID_API_RAVEX) VALUES (92, 'X', 92)");
    // The plate is stored without the hyphen that the route JSON carries (QWE1A23 against
    // QWE-1A23), so the two match only once the hyphen is disregarded.
    bench::executaSqlBench(banco, "INSERT INTO KAVRO_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, CODIGO_EMPRESA, NUMERO_PLACA, ATIVO_INATIVO) VALUES (601, 92, 'QWE1A23', 'A')");
    QByteArray rotas = "{\"success\":true,\"id\":\"IMP\",\"data\":[";
    for (int r = 1; r <= kRotas; ++r) {
        // The comma goes before every element but the first, which keeps the array valid JSON.
        rotas += (r > 1 ? "," : "") + QByteArray("{\"id\":\"R") + QByteArray::number(r)
               + "\",\"distanciaAjustadaemMetros\":123456.7,\"veiculo\":{\"Placa\":\"QWE-1A23\"}}";
        QByteArray itens = "{\"success\":true,\"id\":\"IT\",\"data\":[";
        for (int p = 1; p <= kPedidosPorRota; ++p) {
            // Route 50, order 40 gives 50040. Numbers cannot collide while a route has fewer than
            // 1,000 orders.
            const int pedido = r * 1000 + p;
            bench::executaSqlBench(banco, QStringLiteral("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SITUACAO) VALUES (%1, 92, 'A')")
                                        .arg(pedido));
            itens += (p > 1 ? "," : "") + QByteArray("{\"pedido\":{\"numero\":") + QByteArray::number(pedido) + ",\"ordemCarregamento\":"
                   + QByteArray::number(p) + "}}";
        }
        itens += "]}";
        // The reply is captured by value: the handler is called during the import, long after this
        // loop's array is gone.
        servidor.rota("GET", QStringLiteral("/rotas/R%1/itens").arg(r), [itens](const test::PedidoHttp&) { return test::respostaJson(200, itens); });
    }
    rotas += "]}";
    servidor.rota("GET", QStringLiteral("/rotas"), [rotas](const test::PedidoHttp&) { return test::respostaJson(200, rotas); });
    servidor.rota("POST", QStringLiteral("/token"), [](const test::PedidoHttp&) { return test::respostaJson(200, "{\"access_token\":\"tk\"}"); });
    t.commit();
}

void BM_ImportarRotas50De40Pedidos(benchmark::State& state)
{
    test::TestDatabase banco{db::Backend::SQLite};
    core::TDatabase host{QStringLiteral("Data_Base")};
    host.attachHandle(banco.db());
    banco.db().session().userName = QStringLiteral("BENCH");
    ui::ScopedScriptedDialogs dialogos;
    test::FakeHttpServer servidor;
    preparaRavexBench(banco.db(), servidor);
    // The form is built anew in the iteration and its steps depend on order: the company is set
    // before FormShow, and the token is requested before the routes are.
    for (auto _ : state) {
        integrations::TF_IntegracaoMonitoramentoViagens f;
        f.vCodigoEmpresa = 92;
        f.FormShow(nullptr);
        f.Autenticacao(92, QStringLiteral("Authenticate"));
        f.obterRotas(92, QStringLiteral("obterRotas"));
    }
    db::Query q(banco.db());
    // The orders were inserted without a romaneio, so a filled column can only come from the
    // import. Counting after the loop keeps the check out of the time; 50 x 40 = 2,000 orders are
    // expected.
    q.sql() << "SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO IS NOT NULL";
    q.open();
    if (q.field(0).asInteger() != kRotas * kPedidosPorRota)
        state.SkipWithError("not every order was linked");
    state.counters["pedidos"] = kRotas * kPedidosPorRota;
}
// A single iteration, as a second would meet orders that are already linked.
BENCHMARK(BM_ImportarRotas50De40Pedidos)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform when the application object is constructed, so this must come first;
    // with offscreen no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    dbpackages::registerStoredPackages();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
