// The webhook connection against a fake service: the reply cases as one table (result, raise, log
// rows), transport failures (not JSON, no answer, refused, TLS), and no secret in any row or text.
#include "IntegracaoTestSupport.h"
#include "integrations/IntegracaoTabelas.h"
#include "integrations/Webhooks.API.Conn.h"
#include "platform/core/Exceptions.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace kavro;
using namespace kavro::integrations;

namespace {

// Fixture shared by the tests below. A test sets up the service, sends a request through chama
// under its own key and reads that key's log rows back with linhasDaChave, so requests made in one
// test don't mix their rows.
class WebhooksConexaoDb : public test::IntegracaoDbTest {
protected:
    // Outcome of one request as plain data. When the request raises, the assignment to resposta
    // never completes, so resposta stays empty and erro carries the text.
    struct Resultado {
        QString resposta;
        QString erro;
        bool levantou = false;
        int status = 0;
    };
    // Turns a raised Error into a Resultado so that a test can go on to check the log rows after a
    // failure. Another exception type is not caught here and fails the test.
    Resultado chama(TConexao& c, const QString& chave, const QString& operacao = QStringLiteral("I"),
                    const QString& jsonRetorno = QStringLiteral("N"), const QString& api = QStringLiteral("QuorvaneWebhooks"))
    {
        Resultado r;
        // Built outside the try, so an Error raised while building the JSON is not mistaken for a
        // failed request.
        Json j = TConexao::RetornaHeadJson(QStringLiteral("Reclassificacao"), QStringLiteral("insert"), chave);
        try {
            r.resposta = c.RequestJson(api, operacao, QStringLiteral("webhooks/reclassificacao"), chave, j, r.status,
                                       QStringLiteral("I"), jsonRetorno);
        } catch (const Error& e) {
            r.levantou = true;
            r.erro = e.message();
        }
        return r;
    }
    // SITUACAO|RESOLVE_INTEGRACAO|MENSAGEM_RETORNO of the rows of a key.
    QStringList linhasDaChave(const QString& chave)
    {
        // Ordered by id because callers compare the result as an ordered list. The key is pasted
        // into the SQL text, so use plain keys without quotes, such as the digits used here.
        return linhas("SELECT SITUACAO, RESOLVE_INTEGRACAO, MENSAGEM_RETORNO FROM KAVRO_MAT.INTEGRACAO_LOG WHERE CHAVE = '" + chave
                      + "' ORDER BY ID_INTEGRACAO_LOG");
    }
};

// Row prefixes in the SITUACAO|RESOLVE_INTEGRACAO| layout; the closing bar lets a case append the
// expected message directly.
const QString kConcluida = QStringLiteral("Integração Concluida|0|");
const QString kCliente = QStringLiteral("Integração Pendente (Cliente)|1|");

TEST_P(WebhooksConexaoDb, ReplyCases)
{
    configuraWebhook();
    // One connection serves the whole table, so each case after a raising one also shows that the
    // connection still works.
    TConexao conexao(host());
    const QString foraDoPadrao = TConexao::mensagemForaDoPadrao();
    const QString erro403 = RetornaJsonErro(QStringLiteral("403 : Permissão negada"));
    // The HTTP result and the reply's own status are judged separately. A 200 with status ERRO
    // first logs the raw reply as concluded, then a pending row with the error JSON, and raises.
    // With jsonRetorno "S" the same reply is handed back whole, with one row and no raise. A 403
    // or 500 does not raise: a blank body is replaced by an error JSON, a filled one is returned
    // as it came.
    const struct {
        const char* nome;
        int status;
        QByteArray corpo;
        QString operacao, jsonRetorno;
        QString resposta;     // when it does not raise
        QString erro;         // when it raises
        QStringList linhas;
    } casos[] = {
        {"mensagem renamed, OK", 200, R"({"mensagem":"ok","status":"OK"})", "I", "N", "OK", {},
         {kConcluida + R"({"message":"ok","status":"OK"})"}},
        {"status not OK", 200, R"({"status":"ERRO","message":"Documento inválido"})", "I", "N", {}, "Documento inválido",
         {kConcluida + R"({"status":"ERRO","message":"Documento inválido"})", kCliente + RetornaJsonErro("Documento inválido")}},
        {"status not OK, reply asked", 200, R"({"status":"ERRO","message":"Documento inválido"})", "I", "S",
         R"({"status":"ERRO","message":"Documento inválido"})", {}, {kConcluida + R"({"status":"ERRO","message":"Documento inválido"})"}},
        {"shape check", 200, R"({"ok":true})", "I", "N", {}, foraDoPadrao, {kCliente + foraDoPadrao}},
        {"403 blank", 403, "  ", "I", "N", erro403, {}, {kCliente + erro403}},
        {"500 with a body", 500, R"({"erro":"fora do ar"})", "I", "N", R"({"erro":"fora do ar"})", {},
         {QStringLiteral("Integração Pendente (Servidor)|1|") + R"({"erro":"fora do ar"})"}},
        {"G sends nothing", 200, R"({"status":"OK","message":"x"})", "G", "N", {}, foraDoPadrao, {kCliente + foraDoPadrao}},
        {"received", 201, R"({"status":"OK","message":"recebido"})", "I", "N", "OK", {},
         {QStringLiteral("Integração Concluida|0|") + R"({"status":"OK","message":"recebido"})"}},
        {"not JSON", 200, "status message <html>", "I", "N", {}, "O retorno do serviço não é um objeto JSON válido.",
         {kConcluida + "status message <html>", kCliente + RetornaJsonErro("O retorno do serviço não é um objeto JSON válido.")}},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Keys run from 1 to 9. Rows of earlier cases stay in the log, so reusing a key would add
        // their rows to the comparison.
        const QString chave = QString::number(++n);
        respondeWebhook(c.status, c.corpo);
        // Forgets the previous case's request, so the count checked below belongs to this case
        // alone.
        servidor().limpaPedidos();
        const Resultado r = chama(conexao, chave, c.operacao, c.jsonRetorno);
        EXPECT_EQ(r.levantou, !c.erro.isEmpty());
        EXPECT_EQ(r.erro.toStdString(), c.erro.toStdString());
        EXPECT_EQ(r.resposta.toStdString(), c.resposta.toStdString());
        EXPECT_EQ(linhasDaChave(chave), c.linhas);
        // Operation G must fail before anything is sent, although a valid OK reply is waiting on
        // the server.
        EXPECT_EQ(servidor().pedidos().size(), c.operacao == QLatin1String("G") ? 0u : 1u);
    }
    EXPECT_FALSE(textosLog().contains(test::kSenhaWebhook));
}

TEST_P(WebhooksConexaoDb, ServiceNotFoundOrWithoutAddressLogsNothing)
{
    configuraWebhook(QString(), QStringLiteral("QuorvaneWebhooks Producao"));
    TConexao conexao(host());
    // the enabled-resource check holds the name, the service row needs it exactly
    EXPECT_TRUE(conexao.RecursoHabilitado(QStringLiteral("QuorvaneWebhooks"), QStringLiteral("Reclassificacao")));
    // The 404 is inside the returned JSON, not an HTTP answer: the request list checked at the end
    // is empty.
    const Resultado r = chama(conexao, QStringLiteral("1"));
    EXPECT_FALSE(r.levantou);
    EXPECT_EQ(r.resposta, QStringLiteral("{\"errorCode\":\"404\",\"status\":\"Erro\",\"message\":\"URL API não informado.\"}"));
    // With the exact name the service row is now found, so the second call gets as far as the
    // missing address. The same connection must see the changed row.
    exec("UPDATE KAVRO_MAT.INTEGRACAO_API SET NOME = 'QuorvaneWebhooks', URL = NULL");
    EXPECT_EQ(chama(conexao, QStringLiteral("2")).resposta, RetornaJsonErro(TConexao::mensagemUrlNaoInformada()));
    EXPECT_TRUE(linhasLog().isEmpty());
    EXPECT_TRUE(servidor().pedidos().empty());
}

TEST_P(WebhooksConexaoDb, TransportFailuresAreLoggedAndRaised)
{
    // refused
    configuraWebhook(test::FakeHttpServer::enderecoSemServidor());
    {
        TConexao conexao(host());
        const Resultado r = chama(conexao, QStringLiteral("10"));
        EXPECT_TRUE(r.levantou);
        EXPECT_TRUE(r.erro.startsWith(QStringLiteral("Falha na comunicação com http://127.0.0.1:"))) << r.erro.toStdString();
        const QStringList l = linhasDaChave(QStringLiteral("10"));
        ASSERT_EQ(l.size(), 1);
        EXPECT_TRUE(l[0].startsWith(QStringLiteral("Conexão Recusada (Servidor não está online)|1|{\"errorCode\":\"404\"")));
        // A refused connection adds a log row but must leave the resource saying that no
        // integration took place.
        EXPECT_EQ(linhas("SELECT ULTIMA_MENSAGEM FROM KAVRO_MAT.INTEGRACAO_RECURSO"), QStringList{QStringLiteral("Não Houve Integração")});
    }
    // no answer within the time-out of the settings
    setSetting(QStringLiteral("integracoes/tempo_limite_s"), 0.5);
    // The handler sleeps 1.5 s against a limit of 0.5 s, a margin wide enough for the time-out to
    // come first even on a slow machine.
    servidor().rota("POST", QStringLiteral("/webhooks/reclassificacao"), [](const test::PedidoHttp&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return test::RespostaHttp{};
    });
    // The service still points at the address without a server, which would be refused at once
    // instead of timing out.
    exec("UPDATE KAVRO_MAT.INTEGRACAO_API SET URL = '" + servidor().url() + "'");
    {
        TConexao conexao(host());
        const Resultado r = chama(conexao, QStringLiteral("11"));
        EXPECT_TRUE(r.levantou);
        // The limit appears with a decimal comma, 0.5 as "0,5 s", and the next check keeps the
        // transport's English wording out of the text.
        EXPECT_TRUE(r.erro.endsWith(QStringLiteral(": o servidor não respondeu dentro do tempo limite (0,5 s)."))) << r.erro.toStdString();
        EXPECT_FALSE(r.erro.contains(QStringLiteral("timed out"), Qt::CaseInsensitive)) << r.erro.toStdString();
        const QStringList l = linhasDaChave(QStringLiteral("11"));
        ASSERT_EQ(l.size(), 1);
        // The row wraps the very text that was raised. A time-out is logged as pending on the
        // client side, unlike the refused connection above.
        EXPECT_EQ(l[0], kCliente + RetornaJsonErro(r.erro));
    }
    EXPECT_FALSE(textosLog().contains(test::kSenhaWebhook));
}

TEST_P(WebhooksConexaoDb, TlsNeedsTheServersAuthority)
{
    test::FakeHttpServer seguro(test::FakeHttpServer::Tls::Sim);
    seguro.rota("POST", QStringLiteral("/webhooks/reclassificacao"), [](const test::PedidoHttp&) {
        test::RespostaHttp r;
        r.corpo = R"({"status":"OK","message":"recebido"})";
        return r;
    });
    configuraWebhook(seguro.url());
    TConexao conexao(host());
    const Resultado recusado = chama(conexao, QStringLiteral("20"));
    EXPECT_TRUE(recusado.levantou);
    EXPECT_TRUE(recusado.erro.startsWith(QStringLiteral("Falha na comunicação com https://127.0.0.1:"))) << recusado.erro.toStdString();
    // The certificate is rejected during the handshake, before any HTTP request, so the password
    // has not left the client.
    EXPECT_TRUE(seguro.pedidos().empty());

    // Set while the connection is alive: the next request must pick up the authority file without
    // a new TConexao.
    setSetting(QStringLiteral("integracoes/arquivo_ca"), seguro.arquivoCertificado());
    const Resultado aceito = chama(conexao, QStringLiteral("21"));
    EXPECT_FALSE(aceito.levantou) << aceito.erro.toStdString();
    EXPECT_EQ(aceito.resposta, QStringLiteral("OK"));
    // ASSERT, because the next line indexes the list.
    ASSERT_EQ(seguro.pedidos().size(), 1u);
    EXPECT_EQ(seguro.pedidos()[0].senha, test::kSenhaWebhook);
}

TEST_P(WebhooksConexaoDb, AFailedConnectFailsTheCreation)
{
    // SQLite does not create missing directories, so this path cannot be opened. On PostgreSQL the
    // whole list is replaced below by an unknown user.
    host().params() = {QStringLiteral("SERVER NAME=/nao/existe/kavro.sqlite"), QStringLiteral("USER NAME=ninguem"),
                       QStringLiteral("PASSWORD=x")};
    if (isPostgres())
        host().params() = {QStringLiteral("USER NAME=ninguem_kavro"), QStringLiteral("PASSWORD=errada")};
    try {
        TConexao conexao(host());
        // FAIL records the failure and returns without throwing, so the catch below sees only a
        // real connection error.
        FAIL() << "connected";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Não foi possível abrir o banco de dados"))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("errada")));
    }
}

// TEST_P bodies only run once their suite is instantiated, so this line must stay for the tests
// above to execute.
KAVRO_DB_TEST_SUITE(WebhooksConexaoDb);

} // namespace
