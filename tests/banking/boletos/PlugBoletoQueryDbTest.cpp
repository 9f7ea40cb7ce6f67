// Querying the registered titles at the TLS fake of the service and storing their PDFs, on both
// backends: a slip in failure discarded (the reason, the discard body, the id cleared on every title
// holding it, the stored slips untouched), "PROCESSANDO", the "E-DOC" replacement (the old slip kept
// when the new one cannot be stored), the "TITULOS_RECEBER" rows of one name, a body that is not a
// PDF, and one title's error shown while the next is processed.
#include "PlugBoletoDb.h"

#include "banking/boletos/BoletosPlugBoleto.h"
#include "platform/core/Clock.h"
#include "platform/db/StatementFaults.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kavro::banking::boletos::testes {
namespace {

using test::FakePlugBoleto;
using test::PedidoHttp;
using Json = nlohmann::ordered_json;

// Fixture for the query runs. A test gives titles an id with defineId, may seed earlier slips,
// swaps the fake's handlers, runs consultarBoletosPlugBoleto and then compares the slip table, the
// history, the log and the dialogs.
class PlugBoletoQuery : public PlugBoletoDb {
protected:
    // Seeds a slip as if stored before the run. The user ANTES tells it from rows the run writes,
    // which carry BOLETO, and the 9000 offset gives it a fixed key: id 1 becomes 9001. The name is
    // pasted into the SQL as it stands, so it must hold no quote.
    void guardaBoleto(int id, int titulo, const char* nome) const
    {
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER,"
                            " NOME_ARQUIVO, USUARIO_CRIACAO, ORIGEM) VALUES (9000 + %1, %2, '%3', 'ANTES', 'A')")
                 .arg(id)
                 .arg(titulo)
                 .arg(QLatin1String(nome)));
    }
    // One line per stored slip, ordered by title and then by slip id so that two slips of one
    // title compare in a fixed order. A seeded slip has no VALOR_BOLETO, so its line has an empty
    // part there, as in 8101|antigo.pdf|A|||ANTES.
    QStringList boletos() const
    {
        return linhas(QStringLiteral("SELECT SEQUENCIAL_TITULO_RECEBER, NOME_ARQUIVO, ORIGEM, COALESCE(JUSTIFICATIVA, ''),"
                                     " VALOR_BOLETO, USUARIO_CRIACAO FROM KAVRO_FIN.TITULO_RECEBER_BOLETO"
                                     " ORDER BY SEQUENCIAL_TITULO_RECEBER, ID_TITULO_RECEBER_BOLETO"));
    }
    // The stored file names carry the day, so the clock must stand still: 10 June 2025 gives
    // pb_10-06-2025_PB-1.pdf.
    ScopedWorkstationClock relogio{QDateTime(QDate(2025, 6, 10), QTime(9, 0))};
};

// Title 8107 gets no id, so its seeded slip shows that the replacement reaches just the titles the
// run stores a PDF for. Slip 8101 loses antigo.pdf and gains one row with the new name, the reason
// and the title's value.
TEST_P(PlugBoletoQuery, ARegisteredTitlesPdfIsStoredAndReplacesItsEarlierSlips)
{
    defineId(8101, QStringLiteral("PB-1"));
    defineId(8102, QStringLiteral("PB-2"));
    guardaBoleto(1, 8101, "antigo.pdf");
    guardaBoleto(2, 8107, "outro.pdf");
    consultarBoletosPlugBoleto(registrados(), "GESTAO_VENDAS", "E-DOC", QStringLiteral("motivo"), log.get());
    EXPECT_EQ(boletos(), (QStringList{"8101|pb_10-06-2025_PB-1.pdf|A|motivo|1000|BOLETO", "8102|pb_10-06-2025_PB-2.pdf|A|motivo|500|BOLETO",
                                      "8107|outro.pdf|A||" + QString() + "|ANTES"}));
    EXPECT_EQ(linhas("SELECT BOLETO_IMPRESSO FROM KAVRO_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 8101"),
              QStringList{QString::fromLatin1(FakePlugBoleto::pdfPadrao())});
    const auto pedidosPdf = fake->pedidos("POST", FakePlugBoleto::kCaminhoImpressao);
    ASSERT_EQ(pedidosPdf.size(), 2u);
    // The PDFs are asked for one title at a time, so a failure can be tied to a single title.
    EXPECT_EQ(pedidosPdf[0].corpo, R"({"TipoImpressao":0,"Boletos":["PB-1"]})");
    EXPECT_EQ(pedidosPdf[1].corpo, R"({"TipoImpressao":0,"Boletos":["PB-2"]})");
    EXPECT_EQ(historico(), (QStringList{"8101|Sucesso|", "8102|Sucesso|"}));
    EXPECT_TRUE(linhasLog().isEmpty()) << linhasLog().join("\n").toStdString() << dialogos->texts().join("\n").toStdString();
}

// Titles 8101 and 8107 share PB-F, but the run is given only 8101 and 8102. The id must still go
// from 8107, because the discard ends that slip for whichever title holds it. PB-OK goes through
// the PROCESSANDO path in the same run and gets its PDF by protocol.
TEST_P(PlugBoletoQuery, ASlipInFailureIsDiscardedAndItsIdClearedOnEveryTitleHoldingIt)
{
    defineId(8101, QStringLiteral("PB-F"));
    defineId(8107, QStringLiteral("PB-F"));
    defineId(8102, QStringLiteral("PB-OK"));
    guardaBoleto(1, 8101, "antigo.pdf");
    fake->impressao = [](const PedidoHttp& p) {
        if (p.corpo.contains("PB-F"))
            return FakePlugBoleto::json(R"({"_dados":{"situacao":"FALHA","protocolo":"X"}})");
        return FakePlugBoleto::json(R"({"_dados":{"situacao":"PROCESSANDO","protocolo":"PROTO-1"}})");
    };
    fake->consulta = [](const PedidoHttp& p) {
        // The case of the key tells two lookups apart. The situation lookup sends IdIntegracao,
        // while the one asking for the reason of a failure sends idIntegracao, and here the latter
        // alone gets the motivo that ends up in the log.
        if (p.consulta.contains(QStringLiteral("idIntegracao")))
            return FakePlugBoleto::json(R"({"_dados":[{"situacao":"FALHA","motivo":"CEP do sacado inválido"}]})");
        return FakePlugBoleto::json(R"({"_dados":[{"situacao":"SALVO"}]})");
    };
    consultarBoletosPlugBoleto(registrados({8101, 8102}), "FINANCEIRO", "E-DOC", QStringLiteral("j"), log.get());
    const auto descartes = fake->pedidos("POST", FakePlugBoleto::kCaminhoDescarte);
    // Two titles hold the id, yet the service is told once.
    ASSERT_EQ(descartes.size(), 1u);
    EXPECT_EQ(descartes[0].corpo, R"(["PB-F"])");
    EXPECT_EQ(ids(), (QStringList{"", "PB-OK", ""}));
    EXPECT_EQ(boletos(), (QStringList{"8101|antigo.pdf|A||" + QString() + "|ANTES", "8102|pb_10-06-2025_PB-OK.pdf|M|j|500|BOLETO"}));
    EXPECT_EQ(linhasLog(), QStringList{"R:CEP do sacado inválido"});
    EXPECT_EQ(historico(), (QStringList{"8101|erro|Boleto em situação de Falha", "8102|Sucesso|Impressão em processamento"}));
    EXPECT_EQ(linhas("SELECT COALESCE(JSON_RETORNO, '') FROM KAVRO_FIN.HISTORICO_PLUGBOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 8101"),
              QStringList{""});

    // without a log: the warning box
    defineId(8101, QStringLiteral("PB-F"));
    // The first run cleared the id of 8101, so it was set again above; without it the title would
    // be skipped. Clearing the dialogs leaves this run's box as the only text compared.
    dialogos->clear();
    consultarBoletosPlugBoleto(registrados({8101}), "FINANCEIRO", "E-DOC", QString(), nullptr);
    EXPECT_EQ(dialogos->texts(), QStringList{"Atenção! Boleto em situação de Falha, por favor, verifique os dados do título."});
}

// With TITULOS_RECEBER the earlier slip is not replaced, so a second run adds a row of the same
// name. The origin and the justification stay empty, although "j" was passed.
TEST_P(PlugBoletoQuery, TwoRunsFromTheReceivablesScreenLeaveTwoSlipsOfOneName)
{
    defineId(8101, QStringLiteral("PB-1"));
    for (int i = 0; i < 2; ++i)
        consultarBoletosPlugBoleto(registrados({8101}), "OUTRO", "TITULOS_RECEBER", QStringLiteral("j"), nullptr);
    EXPECT_EQ(boletos(), (QStringList{"8101|pb_10-06-2025_PB-1.pdf|||1000|BOLETO", "8101|pb_10-06-2025_PB-1.pdf|||1000|BOLETO"}));
    // another origin stores nothing
    consultarBoletosPlugBoleto(registrados({8101}), "FINANCEIRO", "OUTRA", QString(), nullptr);
    // The count stays at two slips while the history grows to three rows: the unknown origin skips
    // the storing, not the history entry.
    EXPECT_EQ(boletos().size(), 2);
    EXPECT_EQ(historico().size(), 3);
}

TEST_P(PlugBoletoQuery, TheOldSlipStaysWhenTheNewOneCannotBeStored)
{
    defineId(8101, QStringLiteral("PB-1"));
    guardaBoleto(1, 8101, "antigo.pdf");
    std::unique_ptr<db::ScopedStatementFault> falha;
    // the pause before the download: from there the second statement fails, inside the slip's unit
    setWorkstationPause([&](int) { falha = std::make_unique<db::ScopedStatementFault>(db(), 2); });
    consultarBoletosPlugBoleto(registrados({8101}), "GESTAO_VENDAS", "E-DOC", QString(), log.get());
    // The callback holds a reference to the local falha, so it must be removed before this test's
    // scope ends.
    setWorkstationPause({});
    ASSERT_TRUE(falha && falha->fired());
    // The fault goes before the tables are read, so that the checks' own statements run without
    // it.
    falha.reset();
    EXPECT_EQ(boletos(), QStringList{"8101|antigo.pdf|A||" + QString() + "|ANTES"});
    EXPECT_EQ(dialogos->shown().size(), 1u);
    ASSERT_EQ(linhasLog().size(), 1);
    // Only the start is compared, as the log line may go on after the fixed sentence. The history
    // row below must hold that sentence and nothing more.
    EXPECT_TRUE(linhasLog().at(0).startsWith(QStringLiteral("R:O boleto PB-1 não foi gravado no título.")));
    EXPECT_EQ(historico(), QStringList{"8101|Erro|O boleto PB-1 não foi gravado no título."});
}

// Each title ends differently. PB-1 gets a protocol whose download is HTML, PB-2 fails at the
// situation lookup with a 500, and PB-3 is stored. With no log, each error shows as a dialog and
// the loop goes on, so 8107 must still get its slip.
TEST_P(PlugBoletoQuery, ABodyThatIsNotAPdfIsNotStoredAndTheNextTitleGoesOn)
{
    defineId(8101, QStringLiteral("PB-1"));
    defineId(8102, QStringLiteral("PB-2"));
    defineId(8107, QStringLiteral("PB-3"));
    fake->impressao = [](const PedidoHttp& p) {
        const QByteArray protocolo = p.corpo.contains("PB-1") ? "ERRO" : "PROTO-1";
        return FakePlugBoleto::json(R"({"_dados":{"protocolo":")" + protocolo + R"("}})");
    };
    fake->protocolo(QStringLiteral("ERRO"), [](const PedidoHttp&) { return FakePlugBoleto::json("<html>Erro interno</html>"); });
    fake->consulta = [](const PedidoHttp& p) {
        if (p.consulta.value(QStringLiteral("IdIntegracao")) == QLatin1String("PB-2"))
            return FakePlugBoleto::json("indisponível", 500);
        return FakePlugBoleto::json(R"({"_dados":[{"situacao":"EMITIDO"}]})");
    };
    consultarBoletosPlugBoleto(registrados(), "GESTAO_VENDAS", "E-DOC", QString(), nullptr);
    EXPECT_EQ(boletos(), QStringList{"8107|pb_10-06-2025_PB-3.pdf|A||800|BOLETO"});
    EXPECT_EQ(dialogos->texts(), (QStringList{"O PlugBoleto não devolveu o PDF do boleto PB-1 (protocolo ERRO).",
                                              "O PlugBoleto respondeu com o status 500: indisponível"}));
    EXPECT_EQ(historico(), (QStringList{"8101|Erro|O PlugBoleto não devolveu o PDF do boleto PB-1 (protocolo ERRO).",
                                        "8102|Erro|O PlugBoleto respondeu com o status 500: indisponível", "8107|Sucesso|"}));
    EXPECT_FALSE(textosHistorico().contains(QLatin1String(FakePlugBoleto::kToken)));
}

// Only 8102 has an id, so one lookup is the whole traffic: no situation came back, hence no print
// request. The title still gets a Sucesso row with an empty text.
TEST_P(PlugBoletoQuery, TitlesWithoutAnIdAreSkippedAndAnEmptySituationAsksForNoPdf)
{
    defineId(8102, QStringLiteral("PB-2"));
    fake->consulta = [](const PedidoHttp&) { return FakePlugBoleto::json(R"({"_dados":[]})"); };
    consultarBoletosPlugBoleto(registrados(), "GESTAO_VENDAS", "E-DOC", QString(), log.get());
    EXPECT_EQ(fake->pedidos().size(), 1u);
    EXPECT_EQ(fake->pedidos().at(0).consulta.value(QStringLiteral("IdIntegracao")), QStringLiteral("PB-2"));
    EXPECT_EQ(historico(), QStringList{"8102|Sucesso|"});
    EXPECT_TRUE(boletos().isEmpty());
}

TEST_P(PlugBoletoQuery, TheTokenEchoedByTheServiceReachesNoLogLineAndNoHistoryRow)
{
    defineId(8101, QStringLiteral("PB-1"));
    // The handler repeats the token from the request's own header, so the text to be masked is the
    // one really sent.
    fake->consulta = [](const PedidoHttp& p) { return FakePlugBoleto::json("token recusado: " + p.cabecalho("token-sh"), 401); };
    consultarBoletosPlugBoleto(registrados({8101}), "GESTAO_VENDAS", "E-DOC", QString(), log.get());
    EXPECT_EQ(linhasLog(), QStringList{"R:O PlugBoleto respondeu com o status 401: token recusado: ********"});
    EXPECT_FALSE(textosHistorico().contains(QLatin1String(FakePlugBoleto::kToken)));
    EXPECT_TRUE(textosHistorico().contains(QLatin1String("token recusado: ********")));
}

KAVRO_DB_TEST_SUITE(PlugBoletoQuery);

} // namespace
} // namespace kavro::banking::boletos::testes
