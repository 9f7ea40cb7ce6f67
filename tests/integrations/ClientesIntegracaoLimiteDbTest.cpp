// The webhook and the checkout connection, each with its service in the integration tables, through
// the same bad replies of a local server (tests/support/ClienteExternoLimite.h): each ends in the
// client's own failure (the webhook's raise or answer, the checkout's error object), short and without
// the service's password or token.
#include "ClienteExternoLimite.h"
#include "IntegracaoTestSupport.h"
#include "integrations/QuorvaneCheckout.API.Conn.h"
#include "integrations/Webhooks.API.Conn.h"
#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::integrations;

namespace {

const QString kTokenCheckout = QStringLiteral("tok-do-checkout-5521");

class ClientesIntegracaoLimiteDb : public test::IntegracaoDbTest {};

TEST_P(ClientesIntegracaoLimiteDb, EachClientEndsABadReplyInItsOwnShortFailureWithoutItsSecrets)
{
    test::FakeRespostaGrande servidor;
    configuraWebhook(servidor.url() + QStringLiteral("/"));
    db::Query q(db());
    q.sql() << "INSERT INTO KAVRO_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA, TOKEN)"
            << " VALUES (8001, 'Checkout Cielo', :URL, 'loja', 'senha-da-loja-77', :TOKEN)";
    q.paramByName("URL").setAsString(servidor.url());
    q.paramByName("TOKEN").setAsString(kTokenCheckout);
    q.execSql();
    exec("INSERT INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, STORED_PROCEDURE)"
         " VALUES (8002, 8001, 'ConsultarPagamentoIDLink', 'api/public/v1/products')");
    const QString basicWebhook = QString::fromLatin1(QByteArray("quorvane:" + test::kSenhaWebhook.toUtf8()).toBase64());

    test::verificaClientesExternos(
        servidor,
        {
            {"webhook",
             [this](const QString&) {
                 TConexao c(host());
                 int status = 0;
                 QString resposta;
                 test::DesfechoCliente d = test::desfechoDe([&] {
                     resposta = c.RequestJson(QStringLiteral("QuorvaneWebhooks"), QStringLiteral("I"), QStringLiteral("webhooks/reclassificacao"),
                                              QStringLiteral("4242"), TConexao::RetornaHeadJson(QStringLiteral("Reclassificacao"),
                                                                                                QStringLiteral("insert"), QStringLiteral("4242")),
                                              status, QStringLiteral("I"), QStringLiteral("N"));
                 });
                 // an error status is answered, not raised: anything but "OK" is the failure its callers show
                 if (!d.falhou && resposta != QLatin1String("OK"))
                     d = {true, resposta};
                 return d;
             },
             {test::kSenhaWebhook, basicWebhook}},
            {"checkout",
             [this](const QString&) {
                 TQuorvaneCheckoutConn c(host());
                 int status = 0;
                 QString retorno;
                 const QString resposta =
                     c.RequestJson(QStringLiteral("8001"), QStringLiteral("G"), QStringLiteral("api/public/v1/products"),
                                   QStringLiteral("ConsultarPagamentoIDLink"), QStringLiteral("9001"), Json::object(),
                                   QStringLiteral("L1/payments"), status, retorno, QStringLiteral("G"), TAutenticacao::OAUTH2, false, true);
                 return test::DesfechoCliente{resposta != QLatin1String("OK"), resposta};
             },
             {kTokenCheckout},
             // a transport failure is "Erro ao executar " and nothing more, the checkout's own text
             false},
        });
    // and no log row holds a secret or the whole page
    const QString log = textosLog();
    EXPECT_FALSE(log.contains(test::kSenhaWebhook));
    EXPECT_FALSE(log.contains(basicWebhook));
    EXPECT_FALSE(log.contains(kTokenCheckout));
    EXPECT_FALSE(log.contains(QStringLiteral("linha de diagnóstico")));
}

} // namespace

KAVRO_DB_TEST_SUITE(ClientesIntegracaoLimiteDb);
