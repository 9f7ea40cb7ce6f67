// The Ravex billed trip of one romaneio sent on SQLite to a fake Ravex: 50 deliveries with one or two
// invoices each and 20 items per invoice (100 invoices: 2,000 items), every id stored. After each
// invoice the trip's datasets are read again; the "releitura" counter is the time of as many of those
// re-reads on the finished romaneio.
//
//   kavro_ravex_viagem_bench
//
// Target: 100 invoices and 2,000 items in under 20 s.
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
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

using namespace kavro;

namespace {

// With one or two invoices per delivery, taken from the benchmark's argument, these give 1,000 or
// 2,000 items.
constexpr int kEntregas = 50;
constexpr int kItensPorNota = 20;

// Prepares romaneio 1 of company 94 and a fake whose replies form a chain of ids: trip 555,
// delivery EN-7, invoice NF-71, item IT. The paths registered for each level contain the ids given
// out by the level above, so a request built with the wrong id finds no route.
void preparaViagemBench(const db::Database& banco, test::FakeHttpServer& servidor, int notasPorEntrega)
{
    db::Transaction t(banco);
    bench::executaSqlBench(banco, "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (94, 'Frigorífico')");
    bench::executaSqlBench(banco, "INSERT INTO KAVRO_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA) VALUES (94, 'Ravex', '"
                                 + servidor.url() + "', 'frigo', 'senha')");
    // Resource names with their path templates. The parts that begin with a colon stand for ids
    // which must be filled in before a path matches one registered below.
    const char* recursos[][2] = {
        {"Authenticate", "/token"},
        {"localizarViagemFaturadaIdentificador", "/viagens/identificador/"},
        {"enviarViagemFaturada", "/viagens"},
        {"localizarEntrega", "/viagens/:id_viagem_monitoramento/entregas/:id_integracao_ravex_pedido"},
        {"enviarEntregas", "/viagens/:id_viagem_monitoramento/entregas"},
        {"enviarNotasFiscais", "/viagens/:id_viagem_monitoramento/entregas/:id_entrega_monitoramento/notas"},
        {"enviarItensNotasFiscais", "/viagens/:id_viagem_monitoramento/entregas/:id_entrega_monitoramento/notas/:id_integracao_monitoramento_nota/itens"},
    };
    int id = 1;
    // The ids run from 1 to 7 in table order; the last arg call fills name and path in one go.
    for (const auto& [nome, caminho] : recursos)
        bench::executaSqlBench(banco, QStringLiteral("INSERT INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO,"
                                                " STORED_PROCEDURE) VALUES (%1, 94, '%2', '%3')")
                                     .arg(id++)
                                     .arg(QLatin1String(nome), QLatin1String(caminho)));
    bench::executaSqlBench(banco, "INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, LAYOUT_INTEGRACAO, ID_API_RAVEX) VALUES (94, 'X', 94)");
    bench::executaSqlBench(banco, "INSERT INTO KAVRO_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, CODIGO_EMPRESA, NUMERO_PLACA, ATIVO_INATIVO) VALUES (1, 94, 'ABC1D23', 'A')");
    bench::executaSqlBench(banco, "INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, CODIGO_VEICULO, PLACA_VEICULO) VALUES (1, 94, 1, 'ABC1D23')");
    bench::executaSqlBench(banco, "INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, PESO_BRUTO, ID_INTEGRACAO_RAVEX) VALUES (1, 1001, 1.5, 'PRD')");
    int item = 1;
    for (int e = 1; e <= kEntregas; ++e) {
        // Client 7 is stored with the integration id PR-7. The same id appears in the delivery
        // lookup path and in the body of the delivery post.
        bench::executaSqlBench(banco, QStringLiteral("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, ID_INTEGRACAO_RAVEX) VALUES (%1, 'C', 'PR-%1')").arg(e));
        bench::executaSqlBench(banco, QStringLiteral("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, CODIGO_CLIENTE,"
                                                " ORDEM_CARREGAMENTO, SITUACAO) VALUES (%1, 94, 1, %1, %1, 'A')")
                                     .arg(e));
        // Every delivery lookup is answered with success false, so no delivery is reported as
        // already there.
        servidor.rota("GET", QStringLiteral("/viagens/555/entregas/PR-%1").arg(e),
                      [](const test::PedidoHttp&) { return test::respostaJson(200, "{\"success\":false}"); });
        for (int n = 1; n <= notasPorEntrega; ++n) {
            // Delivery 50, invoice 2 gives 502. This holds for up to ten invoices a delivery: an
            // eleventh of delivery 1 would be 21, which is the first of delivery 2.
            const int nota = e * 10 + n;
            bench::executaSqlBench(banco, QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO,"
                                                    " SEQUENCIAL_ROMANEIO, ID_NOTA_FISCAL, PESO_BRUTO) VALUES (%1, 94, %2, 1, %1, 10)")
                                         .arg(nota)
                                         .arg(e));
            // The fiscal note takes the same number as key and as document number, so the number
            // posted to the fake leads back to the row.
            bench::executaSqlBench(banco, QStringLiteral("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, SERIE, NUMERO_DOCUMENTO, SITUACAO)"
                                                    " VALUES (%1, 94, '1', %1, 'A')")
                                         .arg(nota));
            // The item id goes up together with i but is declared outside the loops, so it stays
            // unique over all invoices. The unit value is text with a decimal comma.
            for (int i = 0; i < kItensPorNota; ++i, ++item)
                bench::executaSqlBench(banco, QStringLiteral("INSERT INTO KAVRO_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, CODIGO_PRODUTO, UNIDADE_MEDIDA,"
                                                        " QUANTIDADE_VOLUMES, VALOR_UNITARIO) VALUES (%1, %2, '1001', 'UN', 2, '10,5')")
                                             .arg(item)
                                             .arg(nota));
            servidor.rota("POST", QStringLiteral("/viagens/555/entregas/EN-%1/notas/NF-%2/itens").arg(e).arg(nota),
                          [](const test::PedidoHttp&) { return test::respostaJson(200, "{\"success\":true,\"data\":\"IT\"}"); });
        }
        // Builds the invoice id from the posted number: 71 comes back as NF-71, the id that the
        // item path registered above for invoice 71 expects.
        servidor.rota("POST", QStringLiteral("/viagens/555/entregas/EN-%1/notas").arg(e), [](const test::PedidoHttp& p) {
            const integrations::Json j = integrations::Json::parse(p.corpo.toStdString());
            return test::respostaJson(200, "{\"success\":true,\"data\":\"NF-" + QByteArray::fromStdString(j.at("numero").get<std::string>()) + "\"}");
        });
    }
    // One handler serves all deliveries. It drops the three characters of PR- from the posted
    // reference and puts EN- in front, so PR-7 is answered with EN-7.
    servidor.rota("POST", QStringLiteral("/viagens/555/entregas"), [](const test::PedidoHttp& p) {
        const integrations::Json j = integrations::Json::parse(p.corpo.toStdString());
        return test::respostaJson(200, "{\"success\":true,\"data\":\"EN-" + QByteArray::fromStdString(j.at("pontoReferenciaId").get<std::string>()).mid(3) + "\"}");
    });
    // The identifier asked for is the romaneio's number, 1. The answer is again success false, and
    // the trip post below then hands out 555.
    servidor.rota("GET", QStringLiteral("/viagens/identificador/1"), [](const test::PedidoHttp&) { return test::respostaJson(200, "{\"success\":false}"); });
    servidor.rota("POST", QStringLiteral("/viagens"), [](const test::PedidoHttp&) { return test::respostaJson(200, "{\"success\":true,\"data\":\"555\"}"); });
    servidor.rota("POST", QStringLiteral("/token"), [](const test::PedidoHttp&) { return test::respostaJson(200, "{\"access_token\":\"tk\"}"); });
    t.commit();
}

// Sends the whole trip through the form's own button handler, then checks in the database that the
// ids arrived. Each argument calls the function afresh, so the runs with one and two invoices do
// not share a database or a server.
void BM_EnviarViagemFaturada(benchmark::State& state)
{
    const int notasPorEntrega = int(state.range(0));
    test::TestDatabase banco{db::Backend::SQLite};
    core::TDatabase host{QStringLiteral("Data_Base")};
    host.attachHandle(banco.db());
    banco.db().session().userName = QStringLiteral("BENCH");
    ui::ScopedScriptedDialogs dialogos;
    test::FakeHttpServer servidor;
    preparaViagemBench(banco.db(), servidor, notasPorEntrega);
    double releitura = 0;
    for (auto _ : state) {
        integrations::TF_IntegracaoMonitoramentoViagens f;
        f.vCodigoEmpresa = 94;
        // Company and romaneio are set before FormShow, and the send is clicked only after it.
        f.vSequencialRomaneio = 1;
        f.FormShow(nullptr);
        f.btn_EnviaClick(nullptr);
        if (!f.vViagemFaturada)
            state.SkipWithError("the send was not accepted");
        // The clock is stopped for the re-reads, so the reported time is that of the send alone.
        // They still need the form of this iteration, which is why they run inside the loop.
        state.PauseTiming();
        QElapsedTimer relogio;
        relogio.start();
        // One re-read per invoice: 50 x 2 = 100 for the larger run. The elapsed milliseconds are
        // divided by 1,000 to give the counter in seconds.
        for (int n = 0; n < kEntregas * notasPorEntrega; ++n)
            f.openQuerys(QStringLiteral("MonitoramentoRavex"));
        releitura = relogio.elapsed() / 1000.0;
        state.ResumeTiming();
    }
    db::Query q(banco.db());
    // The items were inserted without an integration id, so each one counted here was stored by
    // the send. The larger run has to reach 50 x 2 x 20 = 2,000.
    q.sql() << "SELECT COUNT(*) FROM KAVRO_NFE.ITEM_NOTA WHERE ID_INTEGRACAO_MONITORAMENTO IS NOT NULL";
    q.open();
    if (q.field(0).asInteger() != kEntregas * notasPorEntrega * kItensPorNota)
        state.SkipWithError("not every item was stored");
    state.counters["notas"] = kEntregas * notasPorEntrega;
    state.counters["itens"] = kEntregas * notasPorEntrega * kItensPorNota;
    state.counters["releitura_s"] = releitura;
}
// One iteration for each argument, since sending stores ids in the rows and a repeat would no
// longer start from an unsent trip.
BENCHMARK(BM_EnviarViagemFaturada)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // Has to precede the application object, which picks its platform when it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    dbpackages::registerStoredPackages();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
