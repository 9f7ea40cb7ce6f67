// The trip of one large shipment on SQLite, built from the database and sent to the fake SOAP trip
// service: 30 deliveries, 300 invoices, 12,000 items.
//
//   kavro_monitoramento_soap_bench
//
// Target: built and sent in under 2 s.
#include "FakeIntegracaoMonitoramento.h"
#include "TestDatabase.h"

#include "core/TDatabase.h"
#include "dbpackages/StoredPackages.h"
#include "integrations/U_IntegracaoMonitoramento.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace kavro;

namespace {

// The three counts multiply to the item total: 30 x 10 x 40 = 12,000. The "itens" counter is
// computed from them, so it follows any change made here.
constexpr int kEntregas = 30;
constexpr int kNotasPorEntrega = 10;
constexpr int kItensPorNota = 40;

// Runs one statement in a query of its own. The values are already written into the text, so
// nothing is bound.
void insere(const db::Database& banco, const QString& sql)
{
    db::Query q(banco);
    q.sql() << sql;
    q.execSql();
}

// Writes the company, the shipment and everything under it in one transaction, committed at the
// end. Company 41 and romaneio 700 are the two numbers the benchmark passes to the send, so they
// must change in both places.
void preparaRomaneio(const db::Database& banco, const QString& endereco)
{
    db::Transaction t(banco);
    insere(banco, "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, CEP) VALUES (41, 'FRIGO', '11222333000181', '01001000')");
    insere(banco, "INSERT INTO KAVRO_FIN.CIDADE (ID_CIDADE, DESCRICAO, CODIGO_MUNICIPIO_IBGE) VALUES (1, 'SAO PAULO', 3550308)");
    insere(banco, "INSERT INTO KAVRO_FIN.CEP (CEP, CODIGO_CIDADE) VALUES ('01001000', 1)");
    insere(banco, "INSERT INTO KAVRO_FIN.REGIAO_VENDA (SEQUENCIAL_REGIAO_VENDA, NOME) VALUES (5, 'CAPITAL')");
    // The web service address stored here is the fake's own, which is why the fake has to be
    // running before this function is called.
    insere(banco, "INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_MONITORAMENTO_VIAGEM, LAYOUT_INTEGRACAO, WEB_SERVICE_URL,"
                  " WEB_SERVICE_USUARIO, WEB_SERVICE_SENHA) VALUES (41, 1, 'R', '" + endereco + "', 'frigo', 'senha')");
    insere(banco, "INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, POSSUI_ROMANEIO_TRANSBORDO, SEQUENCIAL_REGIAO_VENDA)"
                  " VALUES (700, 41, 0, 5)");
    insere(banco, "INSERT INTO KAVRO_FIN.REPRESENTANTE (CODIGO_REPRESENTANTE, RAZAO_SOCIAL) VALUES (3, 'VENDAS')");
    insere(banco, "INSERT INTO KAVRO_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('KG', 'QUILOGRAMA')");
    insere(banco, "INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, CODIGO_UNIDADE_MEDIDA)"
                  " VALUES (60, 1234, 'PICANHA', 'KG')");
    int item = 0;
    for (int e = 1; e <= kEntregas; ++e) {
        // arg replaces every %1 in the text, so client 7 gets code 7, the name CLIENTE 7 and CGC
        // 7. The order below reuses the same number for its key, its client and its loading
        // position.
        insere(banco, QStringLiteral("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC) VALUES (%1, 'CLIENTE %1', '%1')").arg(e));
        insere(banco, QStringLiteral("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_CLIENTE, SEQUENCIAL_ROMANEIO, ORDEM_CARREGAMENTO,"
                                     " CODIGO_REPRESENTANTE, DATA_ENTREGA) VALUES (%1, %1, 700, %1, 3, '2026-12-20 08:00:00')").arg(e));
        insere(banco, QStringLiteral("INSERT INTO KAVRO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO,"
                                     " MODO_EMBARQUE, QUANTIDADE_PESO, QUANTIDADE_FATURAR) VALUES (%1, %1, 60, 'N', 10, 2)").arg(e));
        for (int n = 1; n <= kNotasPorEntrega; ++n) {
            // Delivery 30, invoice 10 gives 3010. The numbers stay distinct as long as a delivery
            // has fewer than 100 invoices.
            const int nota = e * 100 + n;
            insere(banco, QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO,"
                                         " SITUACAO, NOTA_SAIDA, SERIE, VALOR_TOTAL, PESO_BRUTO) VALUES (%1, %2, 700, 'I', %1, '1', 10.04, 5.5)")
                              .arg(nota)
                              .arg(e));
            // The item counter lives outside all three loops and is raised before use, so the ids
            // run from 1 to 12,000 without starting again at each invoice.
            for (int i = 0; i < kItensPorNota; ++i)
                insere(banco, QStringLiteral("INSERT INTO KAVRO_VEN.ITEM_SAIDA_PRODUTO (ID_ITEM_SAIDA_PRODUTO, SEQUENCIAL_NOTA_SAIDA,"
                                             " SEQUENCIAL_PRODUTO, QUANTIDADE, VALOR_UNITARIO, PESO) VALUES (%1, %2, 60, 1.5, 45.12, 1.5)")
                                  .arg(++item)
                                  .arg(nota));
        }
    }
    t.commit();
}

// Database, fake service and rows are all made before the loop, so only the building and sending
// of the trip is timed.
void BM_EnviarViagemDe12000Itens(benchmark::State& state)
{
    test::TestDatabase banco{db::Backend::SQLite};
    core::TDatabase host{QStringLiteral("Data_Base")};
    host.attachHandle(banco.db());
    banco.db().session().userName = QStringLiteral("BENCH");
    test::FakeServicoViagemSoap servico;
    preparaRomaneio(banco.db(), servico.endereco());
    for (auto _ : state) {
        QString envio, retorno, mensagem;
        int codigo = 0;
        // The code starts at 0 and only a positive one counts as success, so a send that leaves it
        // untouched is reported as an error with whatever message came back.
        integrations::TIntegracaoMonitoramento().enviarViagemMonitoramento(envio, retorno, codigo, 41, 700, true, mensagem);
        if (codigo <= 0)
            state.SkipWithError(mensagem.toStdString().c_str());
    }
    state.counters["itens"] = kEntregas * kNotasPorEntrega * kItensPorNota;
}
// One iteration, because the rows are prepared once: a second one would send the same romaneio
// again from the state the first had left.
BENCHMARK(BM_EnviarViagemDe12000Itens)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The stored packages are registered before any benchmark runs, since the test database is
    // created inside the benchmark itself.
    dbpackages::registerStoredPackages();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
