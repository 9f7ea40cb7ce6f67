// Registering the slips of receivable titles at the TLS fake of the service, on both backends: the
// 200 replies (a new id with the account's remittance kind, "ERRO" with and without the id the
// service already holds), the 400 and 403 texts with and without a log, every other status as a
// failure, known and forgotten ids, an empty dataset, the certificate, the log's blocks, one history
// row per call (and a failing history write), and the token in no text.
#include "PlugBoletoDb.h"

#include "banking/boletos/BoletosPlugBoleto.h"
#include "banking/boletos/IImpressaoBoleto.h"
#include "platform/core/Clock.h"
#include "platform/db/Field.h"
#include "platform/db/MemDataset.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kavro::banking::boletos::testes {
namespace {

using test::FakePlugBoleto;
using test::PedidoHttp;
using Json = nlohmann::ordered_json;

// Adds nothing to the shared fixture; the name of its own keeps these tests in a suite apart from
// the query tests, which the macro further down instantiates.
class PlugBoletoRegistration : public PlugBoletoDb {};

// The default fake hands out PB-1, PB-2 and so on in the order of the requests, so the ids also
// show the order in which the titles were sent. The remittance kind is stored with the id and
// differs by account: PG for 8101 and 8107, PA for 8102.
TEST_P(PlugBoletoRegistration, SuccessStoresTheIdWithTheAccountsRemittanceKindOneSlipARequest)
{
    incluirBoletosPlugBoleto(titulos(), observacoes(), log.get());
    EXPECT_EQ(ids(), (QStringList{"PB-1", "PB-2", "PB-3"}));
    EXPECT_EQ(linhas("SELECT SEQUENCIAL_TITULO_RECEBER, TIPO_REMESSA FROM KAVRO_FIN.TITULO_RECEBER"
                     " WHERE SEQUENCIAL_TITULO_RECEBER IN (8101, 8102, 8107) ORDER BY 1"),
              (QStringList{"8101|PG", "8102|PA", "8107|PG"}));
    const auto envios = fake->pedidos("POST", FakePlugBoleto::kCaminhoInclusao);
    ASSERT_EQ(envios.size(), 3u);
    const Json primeiro = Json::parse(envios[0].corpo.toStdString());
    ASSERT_TRUE(primeiro.is_array());
    // The body is an array even for a single slip, so the reply's result belongs to one title
    // without any matching.
    ASSERT_EQ(primeiro.size(), 1u);
    EXPECT_EQ(primeiro[0].at("TituloNossoNumero"), "1234567");
    // The value goes as text in the Brazilian format: 1000 becomes 1.000,00, with a point for
    // thousands and a comma for decimals.
    EXPECT_EQ(primeiro[0].at("TituloValor"), "1.000,00");
    // The two message checks cover both sources of the note: 8101 takes the one of its bank, 8102
    // the one of its account.
    EXPECT_EQ(primeiro[0].at("TituloMensagem01"), "Obs do banco 501.");
    EXPECT_EQ(Json::parse(envios[1].corpo.toStdString())[0].at("TituloMensagem01"), "Obs da conta 8102.");
    EXPECT_EQ(envios[1].cabecalho("cnpj-cedente"), "12345678000195");
    // Title 8107 has no nosso número, which leaves two blanks in a row in its text. The blanks are
    // part of the expected value here and in the log below.
    EXPECT_EQ(historico(), (QStringList{"8101|Sucesso|Boleto com título nosso número 1234567 foi incluído.",
                                        "8102|Sucesso|Boleto com título nosso número 7654321 foi incluído.",
                                        "8107|Sucesso|Boleto com título nosso número  foi incluído."}));
    EXPECT_EQ(linhasLog(), (QStringList{"G:Boleto com título nosso número 1234567 foi incluído.",
                                        "G:Boleto com título nosso número 7654321 foi incluído.",
                                        "G:Boleto com título nosso número  foi incluído."}));
    EXPECT_FALSE(textosHistorico().contains(QLatin1String(FakePlugBoleto::kToken)));
}

// Both titles are refused with the same error, but only the reply for 8101 names the id the
// service holds. That id is stored, while 8102 stays without one. Both keep an Erro row in the
// history, since a held id doesn't make the call a success.
TEST_P(PlugBoletoRegistration, ErroWithTheHeldIdStoresItAndWithoutItIsAFailure)
{
    fake->inclusao = [](const PedidoHttp& p) {
        const bool comId = Json::parse(p.corpo.toStdString())[0].at("TituloNossoNumero") == "1234567";
        return FakePlugBoleto::json(QByteArray(R"({"_dados":{"_sucesso":[],"_falha":[{"_dados":{)")
                                    + (comId ? R"("idintegracao":"PB-HELD")" : "")
                                    + R"(},"_erro":{"erros":{"SacadoCPFCNPJ":"inv\u00e1lido"}}}]}})");
    };
    try {
        incluirBoletosPlugBoleto(titulos({8101, 8102}), observacoes(), nullptr);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        // The error text stands once although two titles were refused. Both have a history row, so
        // the exception left the run no earlier than the second reply.
        EXPECT_EQ(e.message(), QStringLiteral(R"(Ocorreu um erro:"SacadoCPFCNPJ":"inválido")"));
    }
    EXPECT_EQ(ids({8101, 8102}), (QStringList{"PB-HELD", ""}));
    EXPECT_EQ(historico(), (QStringList{R"(8101|Erro|"SacadoCPFCNPJ":"inválido")", R"(8102|Erro|"SacadoCPFCNPJ":"inválido")"}));
}

TEST_P(PlugBoletoRegistration, StatusErrorsWithAndWithoutALog)
{
    // One status with or without a log. levanta tells whether the run must throw; avisos are the
    // dialog texts and stay empty in the cases that have a log.
    struct Caso {
        int status;
        bool comLog;
        QStringList log;          // with a log
        QStringList avisos;       // without one
        bool levanta;
    };
    // The two sentences differ by one word, "com o título" for 400 and "com título" for 403, so
    // they can't be merged into one constant.
    const QString n400 = QStringLiteral("Boleto com o título nosso número 1234567 não foi incluído. ");
    const QString n403 = QStringLiteral("Boleto com título nosso número 1234567 não foi incluído. ");
    // With a log no status throws. Without one, 400 and 403 give a warning box and the run
    // returns, while 500 and 202 throw. 202 stands for the success codes other than 200: the slip
    // counts as not included.
    const std::vector<Caso> casos{
        {400, true,
         {"R:" + n400.trimmed(),
          "R:Verifique os campos Cedente Conta Número, Cedente Código Banco e/ou Cedente Convenio Número. Campos Obrigatórios."},
         {}, false},
        {400, false, {}, {" Boleto 1234567 não Gerado, Verifique os campos Cedente Conta Número, Cedente Código Banco e/ou Cedente Convenio Número. Campos Obrigatórios."}, false},
        {403, true, {"R:" + n403.trimmed(), "R:Número do Banco, Conta e/ou Dígito Verificador Inválidos."}, {}, false},
        {403, false, {}, {" Boleto 1234567 não Gerado, Número do Banco, Conta e/ou Dígito Verificador Inválidos. "}, false},
        {401, true, {"R:Boleto com título nosso número 1234567 não foi incluído. Status 401: corpo 401"}, {}, false},
        {500, false, {}, {}, true},
        {202, false, {}, {}, true},
        {202, true, {"R:Boleto com título nosso número 1234567 não foi incluído. Status 202: corpo 202"}, {}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.status).arg(c.comLog).toStdString());
        // The cases share one database, log and dialog recorder, so what the previous case left
        // must go first. The title itself needs no reset: it never gets an id here and is sent
        // again in each case.
        exec("DELETE FROM KAVRO_FIN.HISTORICO_PLUGBOLETO");
        log->lines.clear();
        dialogos->clear();
        fake->inclusao = [s = c.status](const PedidoHttp&) { return FakePlugBoleto::json("corpo " + QByteArray::number(s), s); };
        bool levantou = false;
        try {
            incluirBoletosPlugBoleto(titulos({8101}), observacoes(), c.comLog ? log.get() : nullptr);
        } catch (const Error& e) {
            levantou = true;
            // arg replaces both places of %1, so the status fills the sentence and the echoed body
            // alike: 500 gives "Status 500: corpo 500".
            EXPECT_EQ(e.message(), QStringLiteral("Boleto com título nosso número 1234567 não foi incluído. Status %1: corpo %1").arg(c.status));
        }
        EXPECT_EQ(levantou, c.levanta);
        if (c.comLog) {
            EXPECT_EQ(linhasLog(), c.log);
        }
        EXPECT_EQ(dialogos->texts(), c.avisos);
        EXPECT_EQ(ids({8101}), QStringList{""});
        // The history keeps the service's own body, not the sentence shown to the user.
        EXPECT_EQ(historico(), QStringList{QStringLiteral("8101|Erro|corpo %1").arg(c.status)});
    }
}

// A long error page that repeats the token: the run's message and the title's history entry hold its
// first part only, without the token.
TEST_P(PlugBoletoRegistration, ALongErrorPageGivesAShortMessageAndHistoryWithoutTheToken)
{
    // Builds a page of at least 200 KiB with the token in each repeated piece, the first one right
    // after the opening words, so it falls inside the part that is kept.
    QByteArray pagina = "<html><body>falha interna";
    while (pagina.size() < 200 * 1024)
        pagina += QByteArray(" token-sh: ") + FakePlugBoleto::kToken + " linha de diagnóstico";
    fake->inclusao = [pagina](const PedidoHttp&) { return FakePlugBoleto::json(pagina, 500); };
    try {
        incluirBoletosPlugBoleto(titulos({8101}), observacoes(), nullptr);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        // The expected start ends just before the first token; the checks below cover the length
        // and its absence.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Boleto com título nosso número 1234567 não foi incluído. Status 500: "
                                                          "<html><body>falha interna token-sh: ")))
            << qPrintable(e.message().left(300));
        EXPECT_LT(e.message().size(), 1000);
        EXPECT_FALSE(e.message().contains(QLatin1String(FakePlugBoleto::kToken)));
    }
    // The local variable hides the fixture's method of the same name, so this-> is needed to call
    // it.
    const QStringList historico = this->historico();
    ASSERT_EQ(historico.size(), 1);
    EXPECT_TRUE(historico[0].startsWith(QStringLiteral("8101|Erro|<html><body>falha interna"))) << qPrintable(historico[0].left(300));
    EXPECT_LT(historico[0].size(), 1000);
    EXPECT_FALSE(textosHistorico().contains(QLatin1String(FakePlugBoleto::kToken)));
}

// An id the service still knows makes the title skip the sending. An empty _dados means the id is
// forgotten, so 8102 is sent again and PB-1 replaces the old value. The skipped title gets no
// history row, hence the single one.
TEST_P(PlugBoletoRegistration, AKnownIdIsSkippedAForgottenOneSentAgainAndAnEmptyDatasetSendsNothing)
{
    defineId(8101, QStringLiteral("PB-KNOWN"));
    defineId(8102, QStringLiteral("PB GONE/1"));
    fake->consulta = [](const PedidoHttp& p) {
        if (p.consulta.value(QStringLiteral("IdIntegracao")) == QLatin1String("PB-KNOWN"))
            return FakePlugBoleto::json(R"({"_dados":[{"idintegracao":"PB-KNOWN","situacao":"EMITIDO"}]})");
        return FakePlugBoleto::json(R"({"_dados":[]})");
    };
    incluirBoletosPlugBoleto(titulos({8101, 8102}), observacoes(), log.get());
    EXPECT_EQ(ids({8101, 8102}), (QStringList{"PB-KNOWN", "PB-1"}));
    const auto consultas = fake->pedidos("GET", FakePlugBoleto::kCaminhoConsulta);
    ASSERT_EQ(consultas.size(), 2u);
    // The blank and the slash of the id must survive the URL: the fake has to read back the same
    // text that the title holds.
    EXPECT_EQ(consultas[1].consulta.value(QStringLiteral("IdIntegracao")), QStringLiteral("PB GONE/1"));
    EXPECT_EQ(fake->pedidos("POST", FakePlugBoleto::kCaminhoInclusao).size(), 1u);
    EXPECT_EQ(historico().size(), 1);
    EXPECT_TRUE(historico().value(0).startsWith(QLatin1String("8102|Sucesso|")));

    // The second half counts from nothing. No title has the number 999999, so the dataset is empty
    // and the run must leave neither a request nor a log line.
    fake->limpaPedidos();
    log->lines.clear();
    incluirBoletosPlugBoleto(titulos({999999}), observacoes(), log.get());
    EXPECT_TRUE(fake->pedidos().empty());
    EXPECT_TRUE(log->lines.empty());
}

TEST_P(PlugBoletoRegistration, AnExpiredCertificateStopsTheRunBeforeAnyRequest)
{
    // The expiry date passed below is this same day, and the day of expiry already counts as
    // expired.
    const ScopedWorkstationClock relogio(QDateTime(QDate(2025, 6, 10), QTime(15, 0)));
    try {
        incluirBoletosPlugBoleto(titulos({8101}, QDate(2025, 6, 10)), observacoes(), log.get());
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("O Certificado está Vencido desde 10/06/2025! É necessário atualizá-lo na Plataforma "
                                              "PlugBoleto e também nos Parâmetros de Cobrança! "));
    }
    // The certificate is checked before the first title, so the run throws even with a log and
    // writes no history row.
    EXPECT_TRUE(fake->pedidos().empty());
    EXPECT_TRUE(historico().isEmpty());
}

TEST_P(PlugBoletoRegistration, AFailureAndSuccessesGiveARedBlockThenAGreenBlock)
{
    // The counter sits behind a shared pointer because a lambda that isn't mutable can't change
    // its own captures, and copies of the handler then still share one count. The second request,
    // title 7654321, gets the 403.
    fake->inclusao = [n = std::make_shared<int>(0)](const PedidoHttp&) {
        if (++*n == 2)
            return FakePlugBoleto::json("{}", 403);
        return FakePlugBoleto::json(QByteArray(R"({"_dados":{"_sucesso":[{"idintegracao":"PB-)") + QByteArray::number(*n)
                                    + R"("}],"_falha":[]}})");
    };
    incluirBoletosPlugBoleto(titulos(), observacoes(), log.get());
    // The refusal came second but stands first. The green line of the first title is written after
    // it, so the lines have to be gathered and put on the log by colour, not as the replies
    // arrive.
    EXPECT_EQ(linhasLog(), (QStringList{"R:Boleto com título nosso número 7654321 não foi incluído.",
                                        "R:Número do Banco, Conta e/ou Dígito Verificador Inválidos.",
                                        "G:Boleto com título nosso número 1234567 foi incluído.",
                                        "G:Boleto com título nosso número  foi incluído."}));
    // The id follows the request number, so the third title gets PB-3 and PB-2 is never handed
    // out.
    EXPECT_EQ(ids(), (QStringList{"PB-1", "", "PB-3"}));
    EXPECT_EQ(historico().size(), 3);
}

// What a run answers is the lines it wrote on the log: its caller decides by it, never by the log.
TEST_P(PlugBoletoRegistration, TheRunAnswersTheLinesItWroteOnTheLog)
{
    defineId(8107, QStringLiteral("PB-KNOWN"));
    fake->consulta = [](const PedidoHttp&) { return FakePlugBoleto::json(R"({"_dados":[{"idintegracao":"PB-KNOWN","situacao":"EMITIDO"}]})"); };
    EXPECT_EQ(incluirBoletosPlugBoleto(titulos({8107}), observacoes(), log.get()), 0);   // a known slip: nothing sent
    EXPECT_TRUE(log->lines.empty());
    EXPECT_EQ(incluirBoletosPlugBoleto(titulos({8101, 8102}), observacoes(), log.get()), 2);
    EXPECT_EQ(int(log->lines.size()), 2);
    // The run before stored new ids, and this handler answers that any id is known. Without
    // clearing them both titles would be skipped and nothing would be sent again.
    defineId(8101, QString());
    defineId(8102, QString());
    EXPECT_EQ(incluirBoletosPlugBoleto(titulos({8101, 8102}), observacoes(), nullptr), 0);   // sent again, no log: none written
    // Two titles sent in two runs make four; the known slip 8107 adds none.
    EXPECT_EQ(fake->pedidos("POST", FakePlugBoleto::kCaminhoInclusao).size(), 4u);
}

TEST_P(PlugBoletoRegistration, AFailingHistoryWriteDoesNotStopTheRun)
{
    // the table goes, past the layer (which prepares every statement)
    QSqlQuery drop(QSqlDatabase::database(database().connectionName()));
    // The statement goes straight to the driver, so it must use the real table name of each
    // backend: a schema and a table on PostgreSQL, one joined name on the other.
    ASSERT_TRUE(drop.exec(isPostgres() ? QStringLiteral("DROP TABLE kavro_fin.historico_plugboleto")
                                       : QStringLiteral("DROP TABLE kavro_fin__historico_plugboleto")))
        << drop.lastError().text().toStdString();
    incluirBoletosPlugBoleto(titulos({8101, 8102}), observacoes(), nullptr);
    // Both ids are stored, so the first failed history write did not keep the second title from
    // being sent. The history can't be read here, as its table is gone.
    EXPECT_EQ(ids({8101, 8102}), (QStringList{"PB-1", "PB-2"}));
}

// A 200 reply without _dados can't be interpreted, so it ends the run by an exception even though
// a log was given, unlike the refused statuses. Of the three titles only the first is sent, and
// its history row is written before the error leaves.
TEST_P(PlugBoletoRegistration, AReplyWithoutTheReadKeysEndsTheRunAfterItsHistoryEntry)
{
    fake->inclusao = [](const PedidoHttp& p) {
        return FakePlugBoleto::json(R"({"_status":"ok","echo":")" + p.cabecalho("token-sh") + R"("})");
    };
    try {
        incluirBoletosPlugBoleto(titulos(), observacoes(), log.get());
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_FALSE(e.message().contains(QLatin1String(FakePlugBoleto::kToken)));
    }
    EXPECT_EQ(fake->pedidos("POST", FakePlugBoleto::kCaminhoInclusao).size(), 1u);
    ASSERT_EQ(historico().size(), 1);
    // the service echoed the token: the history keeps it masked
    EXPECT_FALSE(textosHistorico().contains(QLatin1String(FakePlugBoleto::kToken)));
    EXPECT_TRUE(textosHistorico().contains(QLatin1String("********")));
}

TEST_P(PlugBoletoRegistration, TheManagersReachTheRoutinesThroughTheSlipFormsHeader)
{
    // Must come before the calls below, which reach the routines through rotinasPlugBoleto() and
    // not by name.
    instalaRotinasPlugBoletoBanco();
    rotinasPlugBoleto().incluirBoletosPlugBoleto(titulos({8101}), observacoes(), log.get());
    // Depends on the call above: the inclusion gives 8101 the id without which the query would
    // skip it.
    rotinasPlugBoleto().consultarBoletosPlugBoleto(registrados({8101}), "GESTAO_VENDAS", "E-DOC", QString(), log.get());
    EXPECT_EQ(linhas("SELECT SEQUENCIAL_TITULO_RECEBER, ORIGEM FROM KAVRO_FIN.TITULO_RECEBER_BOLETO"), QStringList{"8101|A"});
}

// The certificate test after this is a plain TEST and stays outside the suite, as it works on
// datasets in memory and needs no database.
KAVRO_DB_TEST_SUITE(PlugBoletoRegistration);

// The certificate on a title of memory, today being 10/06/2025.
TEST(PlugBoletoCertificate, ExpiryAndWarningDays)
{
    const ScopedWorkstationClock relogio(QDateTime(QDate(2025, 6, 10), QTime(9, 30)));
    // aviso is the number of warning days in the record and aviso_ the dialog text expected. A
    // null erro or aviso_ means that none may appear.
    struct Caso {
        const char* nome;
        QVariant vencimento;
        int aviso;
        const char* erro;
        const char* aviso_;
    };
    // The days left are compared with the warning days: 20/06 is 10 days away, within 15, and
    // warns; 30/06 is 20 away and stays quiet. Tomorrow with 0 warning days is quiet too. An
    // expired date throws whatever the warning days are, and an empty one gives neither error nor
    // warning.
    const std::vector<Caso> casos{
        {"tomorrow with no warning days", QDate(2025, 6, 11), 0, nullptr, nullptr},
        {"today", QDate(2025, 6, 10), 0, "O Certificado está Vencido desde 10/06/2025!", nullptr},
        {"yesterday", QDate(2025, 6, 9), 5, "O Certificado está Vencido desde 09/06/2025!", nullptr},
        {"in 10 days with 15", QDate(2025, 6, 20), 15, nullptr,
         "Faltam 10 dias para o vencimento do Certificado! É necessário atualizá-lo na Plataforma PlugBoleto e também nos "
         "Parâmetros de Cobrança antes do vencimento que é 20/06/2025 !"},
        {"in 20 days with 15", QDate(2025, 6, 30), 15, nullptr, nullptr},
        {"no expiry", QVariant(), 15, nullptr, nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Created anew in each pass, so the texts compared are those of one case.
        ui::ScopedScriptedDialogs dialogos;
        db::MemDataset t;
        t.addField(QStringLiteral("certificado_boleto_vencimento"), db::FieldType::Date);
        t.addField(QStringLiteral("certificado_boleto_dias_aviso"), db::FieldType::Float);
        t.open();
        t.appendRecord({c.vencimento, c.aviso});
        QString erro;
        try {
            verificarCertificadoPlugBoleto(t);
        } catch (const Error& e) {
            erro = e.message();
        }
        EXPECT_TRUE(!c.erro || erro.startsWith(QString::fromUtf8(c.erro))) << erro.toStdString();
        // The check above passes by itself when no error is expected; this one catches an error
        // that should not have come.
        EXPECT_EQ(erro.isEmpty(), c.erro == nullptr);
        EXPECT_EQ(dialogos.texts(), c.aviso_ ? QStringList{QString::fromUtf8(c.aviso_)} : QStringList());
    }
    // Each pass builds a dataset with only the other of the two fields. It holds no record, so the
    // missing field has to be reported from the structure alone, by its name in the message.
    for (const char* falta : {"certificado_boleto_dias_aviso", "certificado_boleto_vencimento"}) {
        db::MemDataset t;
        t.addField(QLatin1String(falta) == QLatin1String("certificado_boleto_dias_aviso") ? QStringLiteral("certificado_boleto_vencimento")
                                                                                          : QStringLiteral("certificado_boleto_dias_aviso"),
                   db::FieldType::Float);
        t.open();
        try {
            verificarCertificadoPlugBoleto(t);
            ADD_FAILURE() << falta;
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Atenção! Campo [%1] não informado no processo de Inclusão do PlugBoleto").arg(QLatin1String(falta)));
        }
    }
}

} // namespace
} // namespace kavro::banking::boletos::testes
