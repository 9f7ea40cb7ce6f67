// The reclassification webhook on SQLite: posts of a production order of ten items to a fake
// service on 127.0.0.1, each logged with the resolution of earlier rows over a log that already
// holds 100,000 rows; and the log writer alone.
//
//   kavro_integrations_bench
//
// Target: 1,000 posts under 10 s.
#include "FakeHttpServer.h"
#include "TestDatabase.h"

#include "core/TDatabase.h"
#include "dbpackages/StoredPackages.h"
#include "integrations/LogIntegracao.h"
#include "integrations/SessaoIntegracao.h"
#include "integrations/Webhooks.API.Conn.h"
#include "integrations/Webhooks.API.Reclassificacao.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>

using namespace kavro;

namespace {

constexpr int kLogAnterior = 100000;
constexpr int kItens = 10;

// The database, host and fake server that both benchmarks share. Members are built in the order
// written and destroyed in reverse: the settings file is there before anything else, and the host
// goes before the database it is attached to.
struct Mundo {
    std::unique_ptr<test::ScopedSettingsFile> configuracoes = std::make_unique<test::ScopedSettingsFile>();
    test::TestDatabase banco{db::Backend::SQLite};
    core::TDatabase host{QStringLiteral("Data_Base")};
    test::FakeHttpServer servidor;

    Mundo()
    {
        const db::Database& d = banco.db();
        host.attachHandle(d);
        // The host is given the path of the test database, taken from its URL, and company 1, the
        // company of the production order below.
        host.params() = {"SERVER NAME=" + db::ConnectionUrl::parse(banco.url()).path, QStringLiteral("DEFAULT COMPANY=1")};
        servidor.rota("POST", QStringLiteral("/webhooks/reclassificacao"), [](const test::PedidoHttp&) {
            test::RespostaHttp r;
            r.corpo = R"({"status":"OK","message":"recebido"})";
            return r;
        });
        auto exec = [&](const QString& sql) {
            db::Query q(d);
            q.sql() << sql;
            q.execSql();
        };
        db::Transaction t(d);
        // The API name and the resource path are repeated in BM_GravaLogIntegracao and have to
        // stay the same there.
        exec("INSERT INTO KAVRO_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA) VALUES (1, 'QuorvaneWebhooks', '"
             + servidor.url() + "', 'quorvane', 'segredo-do-bench')");
        exec("INSERT INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, STORED_PROCEDURE)"
             " VALUES (2, 1, 'Reclassificacao', 'webhooks/reclassificacao')");
        exec("INSERT INTO KAVRO_FIS.TIPO_ITEM_EFD (ID_TIPO_ITEM_EFD, CODIGO) VALUES (1, '04')");
        exec("INSERT INTO KAVRO_PCP.TABELA_PCP (ID_TABELA_PCP, CODIGO_EMPRESA, OPERACAO, DATA_CRIACAO) VALUES (1, 1, 'C', '2026-03-02 08:00:00')");
        exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, ID_TIPO_ITEM_EFD) VALUES (100, 1)");
        exec("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL) VALUES (100, 100)");
        exec("INSERT INTO KAVRO_PCP.ITEM_TABELA_PCP (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, SEQUENCIAL_PRODUTO) VALUES (1, 1, 100)");
        for (int i = 1; i <= kItens; ++i) {
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, ID_TIPO_ITEM_EFD) VALUES (%1, 1)").arg(100 + i));
            exec(QStringLiteral("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL) VALUES (%1, %1)").arg(100 + i));
            exec(QStringLiteral("INSERT INTO KAVRO_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_ITEM_TABELA_PCP, SEQUENCIAL_PRODUTO, "
                                "CODIGO_ALMOXARIFADO, PESO) VALUES (%1, 1, %2, 1, 12.5)").arg(i).arg(100 + i));
        }
        // earlier calls of other keys, a tenth of them pending
        db::Query q(d);
        // The text is set once and only the three values are bound again for each of the many
        // rows.
        q.sql() << "INSERT INTO KAVRO_MAT.INTEGRACAO_LOG (ID_INTEGRACAO_LOG, ID_INTEGRACAO_RECURSO, TIMESTAMP_LOG, IDENTIFICADOR,"
                << " CHAVE, SITUACAO, JSON_ENVIO, JSON_RETORNO, MENSAGEM_RETORNO, RESOLVE_INTEGRACAO)"
                << " VALUES (:ID, 2, '01/03/2026 08:00:00', 'INCLUSÃO', :CHAVE, 'Integração Concluida', '{}', '{}', '{}', :RESOLVE)";
        for (int i = 1; i <= kLogAnterior; ++i) {
            // Negative ids, from -1 down to -100000, leave the positive range to the rows logged
            // during the runs.
            q.paramByName("ID").setAsFloat(-i);
            // The keys run from 100001 to 200000, so none equals key 1, which the log benchmark
            // uses.
            q.paramByName("CHAVE").setAsString(QString::number(100000 + i));
            q.paramByName("RESOLVE").setAsInteger(i % 10 == 0 ? 1 : 0);
            q.execSql();
        }
        t.commit();
    }
};

// Built on the first call, which comes from a benchmark and so after main has set up the
// application and the stored packages. The second benchmark finds the log as the first one left
// it.
Mundo& mundo()
{
    static Mundo m;
    return m;
}

void BM_PostReclassificacao(benchmark::State& state)
{
    Mundo& m = mundo();
    for (auto _ : state) {
        // The thousand posts are one iteration, so the reported time is for all of them; divide by
        // 1,000 for a single post.
        for (int i = 0; i < 1000; ++i) {
            // A new object for each post, with a factory that opens its connection on the shared
            // host. Capturing m by reference is sound because the world outlives the loop.
            integrations::TReclassificacao r([&m] { return std::make_unique<integrations::TConexao>(m.host); });
            if (r.Post_Reclassificacao(QStringLiteral("1"), QStringLiteral("I"), QStringLiteral("OP"), QStringLiteral("N"))
                != QLatin1String("OK"))
                state.SkipWithError("the post failed");
        }
    }
    state.counters["posts"] = 1000;
}
BENCHMARK(BM_PostReclassificacao)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GravaLogIntegracao(benchmark::State& state)
{
    Mundo& m = mundo();
    // Session, call data and mask are made once, which leaves the log write alone inside the loop.
    integrations::SessaoIntegracao sessao(m.host);
    integrations::ChamadaLog c;
    c.nomeApi = QStringLiteral("QuorvaneWebhooks");
    c.servico = QStringLiteral("webhooks/reclassificacao");
    // The call is logged as a failed one: status 500 with an error reply, under a fixed key, so
    // each write meets the rows that earlier writes left for key 1.
    c.status = 500;
    c.chave = QStringLiteral("1");
    c.envio = QStringLiteral("{\"documento\":\"Reclassificacao\"}");
    c.retorno = QStringLiteral("{\"status\":\"ERRO\",\"message\":\"fora do ar\"}");
    const integrations::MascaraSegredos mascara;
    for (auto _ : state)
        integrations::GravaLogIntegracao(sessao, integrations::OpcoesLog::webhook(), c, mascara);
}
// With no fixed count the library chooses how often to repeat this short call, and the result is
// given in microseconds for one write.
BENCHMARK(BM_GravaLogIntegracao)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    dbpackages::registerStoredPackages();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
