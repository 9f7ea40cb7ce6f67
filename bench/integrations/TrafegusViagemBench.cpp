// The Trafegus trip document of a large shipment on SQLite, built from its nine queries: 100 delivery
// places, each with 2 CT-e of 5 NF-e.
//
//   kavro_trafegus_viagem_bench
//
// Target: built in under 1 s.
#include "TestDatabase.h"

#include "core/TDatabase.h"
#include "integrations/ViagemTrafegus.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace kavro;

namespace {

// Seeds romaneio 700 of company 41 and times the building of its trip document as text. The
// queries are prepared once, before the loop; each iteration reopens the five that depend on the
// shipment alone and hands them, with the others, to documentoViagemTrafegus. The finished text is
// checked by counting its invoice-number keys, so a document that lost rows ends as an error and
// not as a good time.
constexpr int kLocais = 100;
// At most 10, because CT-e ids are place * 10 + c and an eleventh would run into the next place's
// ids.
constexpr int kCtesPorLocal = 2;
// At most 100, for the same reason: invoice ids are place * 100 + n.
constexpr int kNotasPorLocal = 5;

void insereTrafegus(const db::Database& banco, const QString& sql)
{
    db::Query q(banco);
    q.sql() << sql;
    q.execSql();
}

// Inserts the shared rows first (company, carrier, vehicle, shipment, trip, city), then one client
// with its order, CT-e and invoices for each delivery place, all in one transaction.
void preparaRomaneioTrafegus(const db::Database& banco)
{
    db::Transaction t(banco);
    insereTrafegus(banco, "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, CGC, UF) VALUES (41, 'FRIGO', 'FRIGO',"
                          " '11222333000181', 'SP')");
    insereTrafegus(banco, "INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, LAYOUT_INTEGRACAO, CODIGO_PGR_PADRAO) VALUES (41, 'T', 5)");
    insereTrafegus(banco, "INSERT INTO KAVRO_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, CGC) VALUES (3, 'TRANSP', '1')");
    insereTrafegus(banco, "INSERT INTO KAVRO_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, NUMERO_PLACA) VALUES (5, 'ABC 1D23')");
    // Refers to vehicle 5 and carrier 3 from the two inserts above; the orders and invoices below
    // point back to 700.
    insereTrafegus(banco, "INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, CODIGO_VEICULO, SEQUENCIAL_TRANSPORTADORA)"
                          " VALUES (700, 41, 5, 3)");
    insereTrafegus(banco, "INSERT INTO KAVRO_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, CODIGO_EMPRESA) VALUES (1, 41)");
    insereTrafegus(banco, "INSERT INTO KAVRO_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF, CODIGO_MUNICIPIO_IBGE) VALUES (1, 'SAO PAULO', 'SP', 3550308)");
    // The place number is at once the client's key, the order's key and the loading position, so
    // place 7 is client 7 with order 7, loaded seventh.
    for (int l = 1; l <= kLocais; ++l) {
        // A single arg call fills every %1 in the statement, so key, name, street and house number
        // all carry the place number.
        insereTrafegus(banco, QStringLiteral("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, NOME_FANTAZIA, ENDERECO, NUMERO, UF, CEP, ID_CIDADE,"
                                             " LATITUDE, LONGITUDE) VALUES (%1, 'CLIENTE %1', 'RUA %1', '%1', 'SP', '01001-000', 1, -23.5, -46.6)")
                                  .arg(l));
        insereTrafegus(banco, QStringLiteral("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, SEQUENCIAL_ROMANEIO,"
                                             " ORDEM_CARREGAMENTO) VALUES (%1, 41, %1, 700, %1)")
                                  .arg(l));
        for (int c = 1; c <= kCtesPorLocal; ++c) {
            // Place 1 gets CT-e 11 and 12, place 100 gets 1001 and 1002.
            const int cte = l * 10 + c;
            insereTrafegus(banco, QStringLiteral("INSERT INTO KAVRO_FIS.CTE (ID_CTE, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SITUACAO,"
                                                 " VALOR_PRESTACAO_SERVICO_TOTAL) VALUES (%1, 41, %1, 'A', 120.5)")
                                      .arg(cte));
            // Links the CT-e to trip 1 and to the place's order; this row is the only tie between
            // a CT-e and its place.
            insereTrafegus(banco, QStringLiteral("INSERT INTO KAVRO_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM, ID_CTE,"
                                                 " SEQUENCIAL_PEDIDO) VALUES (%1, 1, %1, %2)")
                                      .arg(cte)
                                      .arg(l));
        }
        for (int n = 1; n <= kNotasPorLocal; ++n) {
            // Place 1 gets invoices 101 to 105, place 100 gets 10001 to 10005; the id doubles as
            // the document number.
            const int nota = l * 100 + n;
            insereTrafegus(banco, QStringLiteral("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_DOCUMENTO, VALOR_TOTAL)"
                                                 " VALUES (%1, 41, %1, 10.5)")
                                      .arg(nota));
            // The invoice hangs on the order and not on a CT-e, so both CT-e of a place lead to
            // the same five invoices. The check in the benchmark relies on this.
            insereTrafegus(banco, QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, CODIGO_CLIENTE,"
                                                 " SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO, VALOR_TOTAL, ID_NOTA_FISCAL, UF, UF_DEST)"
                                                 " VALUES (%1, 41, %2, %2, 700, 10.5, %1, 'SP', 'SP')")
                                      .arg(nota)
                                      .arg(l));
        }
    }
    t.commit();
}

void BM_DocumentoViagemTrafegusDe100Locais(benchmark::State& state)
{
    test::TestDatabase banco{db::Backend::SQLite};
    core::TDatabase host{QStringLiteral("Data_Base")};
    host.attachHandle(banco.db());
    preparaRomaneioTrafegus(banco.db());
    // Nine of these are prepared below; romaneio is passed on as constructed.
    db::Query viagem, veiculo, motorista, origem, destino, locais, conhecimentos, nfes, conhecimentoDestino, romaneio;
    integrations::preparaConsultaViagemTrafegus(viagem);
    integrations::preparaConsultaVeiculoTrafegus(veiculo);
    integrations::preparaConsultaMotoristaTrafegus(motorista);
    integrations::preparaConsultaOrigemTrafegus(origem);
    integrations::preparaConsultaDestinoTrafegus(destino);
    integrations::preparaConsultaLocaisTrafegus(locais);
    integrations::preparaConsultaConhecimentosTrafegus(conhecimentos);
    integrations::preparaConsultaNFeConhecimentoTrafegus(nfes);
    integrations::preparaConsultaConhecimentoDestinoTrafegus(conhecimentoDestino);
    qsizetype tamanho = 0;
    for (auto _ : state) {
        // Closing first makes each iteration run the five queries again with their parameters
        // bound anew, so their cost is part of the time. The other four are not opened here.
        for (db::Query* q : {&viagem, &veiculo, &motorista, &origem, &destino}) {
            q->close();
            q->paramByName(QStringLiteral("codigo_empresa")).setAsFloat(41);
            q->paramByName(QStringLiteral("sequencial_romaneio")).setAsFloat(700);
            q->open();
        }
        // Filled by position, so the order of the queries here must follow the order of the
        // structure's members.
        integrations::ConsultasViagemTrafegus c{viagem, veiculo, motorista, origem, destino, locais, conhecimentos, nfes,
                                                conhecimentoDestino, romaneio};
        // The current time goes into the call, so the texts of two iterations may differ; the
        // check below counts keys and does not compare texts.
        const QString documento = integrations::documentoViagemTrafegus(c, 41, 700, QDateTime::currentDateTime());
        tamanho = documento.size();
        // Each invoice appears once under each of its place's two CT-e, 100 * 2 * 5 = 1,000, and
        // one further set of five brings the expected count to 1,005.
        if (documento.count(QStringLiteral("\"vnfi_numero\"")) != kLocais * kCtesPorLocal * kNotasPorLocal + kNotasPorLocal)
            state.SkipWithError("the document lacks NF-e");
    }
    // Size of the last iteration's document in UTF-16 units, not in bytes.
    state.counters["caracteres"] = double(tamanho);
}
BENCHMARK(BM_DocumentoViagemTrafegusDe100Locais)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
