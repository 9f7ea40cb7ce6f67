// The checkout connection against a fake checkout service: its reply cases as one table (result,
// reply text handed back, status, the log row), the synthetic expired reply, PATCH, and the Basic or
// bearer credentials as the fake records them.
#include "IntegracaoTestSupport.h"
#include "integrations/QuorvaneCheckout.API.Conn.h"
#include "platform/core/Clock.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace kavro;
using namespace kavro::integrations;

namespace {

const QString kSenhaCheckout = QStringLiteral("senha-da-loja-77");
const QString kToken = QStringLiteral("tok-valido-123456");

// A test stores the service's address and credentials with configuraCheckout, sets the fake's
// reply with responde and makes the call with chama. It then compares what the caller received
// with the newest log row, since the connection reports each outcome in both places.
class CheckoutConexaoDb : public test::IntegracaoDbTest {
protected:
    // The address is a parameter so that tests can use the fake, the fake with a trailing slash,
    // or an address without a server. The row holds user, password and token together, so the
    // stored data alone does not settle which kind of credentials is sent.
    void configuraCheckout(const QString& url)
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA, TOKEN)"
                << " VALUES (8001, 'Checkout Cielo', :URL, 'loja', :SENHA, :TOKEN)";
        q.paramByName("URL").setAsString(url);
        q.paramByName("SENHA").setAsString(kSenhaCheckout);
        q.paramByName("TOKEN").setAsString(kToken);
        q.execSql();
        // The resource name has to match the one chama passes.
        exec("INSERT INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, STORED_PROCEDURE)"
             " VALUES (8002, 8001, 'ConsultarPagamentoIDLink', 'api/public/v1/products')");
    }
    void responde(const QByteArray& metodo, int status, const QByteArray& corpo, int atrasoMs = 0)
    {
        // The handler runs on later requests, after this function has returned, so it captures its
        // values by copy. Calling responde again for the same method changes the reply, which the
        // table of cases relies on.
        servidor().rota(metodo, QStringLiteral("/api/public/v1/products/L1/payments"), [=](const test::PedidoHttp&) {
            if (atrasoMs)
                std::this_thread::sleep_for(std::chrono::milliseconds(atrasoMs));
            test::RespostaHttp r;
            r.status = status;
            r.corpo = corpo;
            return r;
        });
    }
    // No case expects -1, so a status that the call never filled in shows up as a failure.
    struct Resultado {
        QString resposta, retorno;
        int status = -1;
    };
    // Makes one request through a new connection, so no connection state passes between calls. The
    // resource path and "L1/payments" together form the route that responde registers. The last
    // two flags matter for an empty 404: whether to check the authorisation, and whether it is
    // still valid.
    Resultado chama(const QString& operacao = QStringLiteral("G"), TAutenticacao a = TAutenticacao::OAUTH2, bool verifica = false,
                    bool vigente = true, const QString& servico = QStringLiteral("8001"))
    {
        TQuorvaneCheckoutConn c(host());
        Resultado r;
        r.resposta = c.RequestJson(servico, operacao, QStringLiteral("api/public/v1/products"), QStringLiteral("ConsultarPagamentoIDLink"),
                                   QStringLiteral("9001"), Json::object(), QStringLiteral("L1/payments"), r.status, r.retorno,
                                   operacao, a, verifica, vigente);
        return r;
    }
    // Returns the newest log row as one string with its columns joined by "|", which lets tests
    // that log several rows look at the last alone.
    QStringList ultimaLinha()
    {
        return linhas("SELECT SITUACAO, JSON_RETORNO, MENSAGEM_RETORNO, JSON_ENVIO FROM KAVRO_MAT.INTEGRACAO_LOG"
                      " WHERE ID_INTEGRACAO_LOG = (SELECT MAX(ID_INTEGRACAO_LOG) FROM KAVRO_MAT.INTEGRACAO_LOG)");
    }
};

TEST_P(CheckoutConexaoDb, ReplyCases)
{
    configuraCheckout(servidor().url());
    // Half a second is the client's limit; the "no answer" case delays its reply by 1500 ms and so
    // runs past it, while the others reply without delay.
    setSetting(QStringLiteral("integracoes/tempo_limite_s"), 0.5);
    // The synthetic reply contains the current time, so the clock is fixed to make its text
    // comparable. The 09:05:07.123 set here appears unshifted in front of the "Z".
    ScopedWorkstationClock relogio(QDateTime(QDate(2026, 4, 14), QTime(9, 5, 7, 123)));
    const QString expirado =
        R"({"$id":"1","productId":"","createdDate":"2026-04-14T09:05:07.123Z","orders":[{"$id":"2","orderNumber":"",)"
        R"("createdDate":"2026-04-14T09:05:07.123Z","payment":{"$id":"3","price":"0","numberOfPayments":"1",)"
        R"("createdDate":"2026-04-14T09:05:07.123Z","status":"EXPIRED"}}]})";
    // The error text when there is no usable body: the prefix with nothing after it. The 503 case
    // gives this too, even though its reply has the body "fora".
    const QString erroVazio = RetornaJsonErro(QStringLiteral("Erro ao executar "));
    const struct {
        const char* nome;
        int status;
        QByteArray corpo;
        int atraso;
        // For an empty 404, checking an authorisation that has expired gives "OK" with the
        // synthetic EXPIRED reply, while one still valid gives the error.
        bool verifica, vigente;
        QString resposta, retorno;
        // 404 and 400 are handed back as received, but 503 and a timeout both become 0, so the
        // caller cannot tell those two apart by status.
        int statusFinal;
        QString linha;   // SITUACAO|JSON_RETORNO|MENSAGEM_RETORNO|JSON_ENVIO
    } casos[] = {
        {"201 with a body", 201, R"({"id":"L1"})", 0, false, true, "OK", R"({"id":"L1"})", 201,
         R"(Integração Concluida|{"id":"L1"}|{"id":"L1"}|{})"},
        {"empty 404, authorisation expired", 404, "", 0, true, false, "OK", expirado, 404, "Integração Pendente (Cliente)|||{}"},
        {"empty 404, authorisation valid", 404, "", 0, true, true, erroVazio, "", 404,
         "Integração Pendente (Cliente)|" + erroVazio + "|" + erroVazio + "|{}"},
        {"400 with a body", 400, R"({"message":"invalid"})", 0, false, true, RetornaJsonErro(R"(Erro ao executar {"message":"invalid"})"),
         R"({"message":"invalid"})", 400,
         "Integração Pendente (Cliente)|" + RetornaJsonErro(R"(Erro ao executar {"message":"invalid"})") + "|"
             + RetornaJsonErro(R"(Erro ao executar {"message":"invalid"})") + "|{}"},
        {"503", 503, "fora", 0, false, true, erroVazio, "", 0, "ERRO DESCONHECIDO|" + erroVazio + "|" + erroVazio + "|{}"},
        {"no answer", 200, "{}", 1500, false, true, erroVazio, "", 0, "ERRO DESCONHECIDO|" + erroVazio + "|" + erroVazio + "|{}"},
    };
    // The cases share one database and their log rows pile up, so each is compared with the newest
    // row.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        responde("GET", c.status, c.corpo, c.atraso);
        const Resultado r = chama(QStringLiteral("G"), TAutenticacao::OAUTH2, c.verifica, c.vigente);
        EXPECT_EQ(r.resposta.toStdString(), c.resposta.toStdString());
        EXPECT_EQ(r.retorno.toStdString(), c.retorno.toStdString());
        EXPECT_EQ(r.status, c.statusFinal);
        EXPECT_EQ(ultimaLinha(), QStringList{c.linha});
    }
    // Searched after all the cases, so neither secret may have reached the log on the success
    // paths or the error paths.
    EXPECT_FALSE(textosLog().contains(kToken));
    EXPECT_FALSE(textosLog().contains(kSenhaCheckout));
}

TEST_P(CheckoutConexaoDb, RefusedOrNotConfigured)
{
    // Nothing listens here: a refused connection must look to the caller just like the 503 and the
    // timeout in the table above.
    configuraCheckout(test::FakeHttpServer::enderecoSemServidor());
    Resultado r = chama();
    EXPECT_EQ(r.resposta, RetornaJsonErro(QStringLiteral("Erro ao executar ")));
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.retorno.isEmpty());
    EXPECT_EQ(ultimaLinha().value(0).section('|', 0, 0), QStringLiteral("ERRO DESCONHECIDO"));

    // A missing address is reported with status 500 although no request was made, and unlike a
    // refused connection it is logged as pending on the server side.
    exec("UPDATE KAVRO_MAT.INTEGRACAO_API SET URL = NULL");
    r = chama();
    EXPECT_EQ(r.resposta, RetornaJsonErro(QStringLiteral("URL API não informado.")));
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(ultimaLinha().value(0).section('|', 0, 0), QStringLiteral("Integração Pendente (Servidor)"));
    r = chama(QStringLiteral("G"), TAutenticacao::OAUTH2, false, true, QStringLiteral("8999"));
    EXPECT_EQ(r.resposta, RetornaJsonErro(QStringLiteral("URL API não informado.")));
    // The two rows come from the first two calls.
    EXPECT_EQ(linhasLog().size(), 2);   // no resource row for service 8999: nothing logged
}

TEST_P(CheckoutConexaoDb, MethodsAndCredentialsAsTheServiceReceivesThem)
{
    // The trailing slash must not lead to a double slash in the path checked below.
    configuraCheckout(servidor().url() + "/");
    responde("PATCH", 200, "{}");
    responde("GET", 200, "{}");
    // The operation letter selects the HTTP method, and the authentication argument selects
    // between the token and the user with password, all of which are stored in the same row.
    EXPECT_EQ(chama(QStringLiteral("P"), TAutenticacao::OAUTH2).resposta, QStringLiteral("OK"));
    EXPECT_EQ(chama(QStringLiteral("G"), TAutenticacao::BASIC).resposta, QStringLiteral("OK"));
    const auto pedidos = servidor().pedidos();
    ASSERT_EQ(pedidos.size(), 2u);
    EXPECT_EQ(pedidos[0].metodo, QByteArray("PATCH"));
    EXPECT_EQ(pedidos[0].caminho, QStringLiteral("/api/public/v1/products/L1/payments"));
    EXPECT_EQ(pedidos[0].cabecalho("Authorization"), "Bearer " + kToken.toUtf8());
    EXPECT_EQ(pedidos[0].cabecalho("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(pedidos[0].corpo, QByteArray("{}"));
    EXPECT_EQ(pedidos[1].metodo, QByteArray("GET"));   // its body "{}" goes too; the fake reads no GET body
    EXPECT_EQ(pedidos[1].usuario, QStringLiteral("loja"));
    EXPECT_EQ(pedidos[1].senha, kSenhaCheckout);
    // The log names the operations in its own words: the GET is recorded as CONSULTA, the PATCH
    // under its method name.
    EXPECT_EQ(linhas("SELECT IDENTIFICADOR FROM KAVRO_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG"),
              (QStringList{QStringLiteral("PATCH"), QStringLiteral("CONSULTA")}));
    // the checkout variant moves the resource always
    EXPECT_EQ(linhas("SELECT ULTIMA_MENSAGEM FROM KAVRO_MAT.INTEGRACAO_RECURSO"), QStringList{QStringLiteral("Integração OK")});
}

TEST_P(CheckoutConexaoDb, ARedirectIsFollowedAndTheCredentialsStayWithTheirOrigin)
{
    configuraCheckout(servidor().url());
    // Two servers running at once cannot share a port, so the redirect leads to another origin
    // even though the host is the same.
    test::FakeHttpServer outro;
    outro.rota("GET", QStringLiteral("/novo"), [](const test::PedidoHttp&) {
        test::RespostaHttp r;
        r.corpo = R"({"id":"L1"})";
        return r;
    });
    // The handler reads the second server's address through a reference, which holds because the
    // only call is made while both servers are alive.
    servidor().rota("GET", QStringLiteral("/api/public/v1/products/L1/payments"), [&](const test::PedidoHttp&) {
        test::RespostaHttp r;
        r.status = 302;
        r.cabecalhos = {{"Location", (outro.url() + "/novo").toUtf8()}};
        return r;
    });
    const Resultado r = chama();
    EXPECT_EQ(r.resposta, QStringLiteral("OK"));
    EXPECT_EQ(r.retorno, QStringLiteral(R"({"id":"L1"})"));
    ASSERT_EQ(outro.pedidos().size(), 1u);
    // The token must not follow the redirect; the next line shows that the first request did carry
    // it, so its absence here is not due to a call without credentials.
    EXPECT_TRUE(outro.pedidos()[0].cabecalho("Authorization").isEmpty());
    EXPECT_EQ(servidor().pedidos().at(0).cabecalho("Authorization"), "Bearer " + kToken.toUtf8());
}

TEST_P(CheckoutConexaoDb, WithoutHostParametersThereIsNoConnection)
{
    host().params().clear();
    try {
        // The constructor itself must raise the error, so a connection object without a database
        // never exists.
        TQuorvaneCheckoutConn c(host());
        FAIL() << "connected";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Não foi possível conectar ao banco de dados."));
    }
}

KAVRO_DB_TEST_SUITE(CheckoutConexaoDb);

} // namespace
