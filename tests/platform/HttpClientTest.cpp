// One HTTP call: what the server receives (method, headers, Basic authentication, form body) and how
// a refused connection is reported without the credentials.
#include "FakeHttpServer.h"
#include "platform/http/HttpClient.h"

#include <gtest/gtest.h>

using namespace kavro;

namespace {

TEST(HttpClient, SendsHeadersCredentialsAndBodyAndReadsTheReply)
{
    test::FakeHttpServer servidor;
    servidor.rota("POST", QStringLiteral("/eco"), [](const test::PedidoHttp& p) {
        test::RespostaHttp r;
        r.status = 201;
        r.corpo = "recebido:" + p.corpo;
        return r;
    });
    http::Request req;
    req.method = "POST";
    req.url = servidor.url() + QStringLiteral("/eco?x=1");
    req.headers = {{"cnpj", "44555666000199"}, {"encode", "true"}};
    req.user = QStringLiteral("usuário");
    req.password = QStringLiteral("s3nh@:x");
    req.body = http::formUrlEncoded({{QStringLiteral("arquivo"), QStringLiteral("Documento=dfe")}});
    req.timeoutMs = 10000;
    const http::Response r = http::send(req);
    EXPECT_EQ(r.status, 201);
    EXPECT_EQ(r.body, QByteArray("recebido:arquivo=Documento%3Ddfe"));

    const auto pedidos = servidor.pedidos();
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].metodo, QByteArray("POST"));
    EXPECT_EQ(pedidos[0].consulta.value(QStringLiteral("x")), QStringLiteral("1"));
    EXPECT_EQ(pedidos[0].cabecalho("cnpj"), QByteArray("44555666000199"));
    EXPECT_EQ(pedidos[0].usuario, QStringLiteral("usuário"));
    EXPECT_EQ(pedidos[0].senha, QStringLiteral("s3nh@:x"));
    EXPECT_EQ(pedidos[0].formulario().value(QStringLiteral("arquivo")), QStringLiteral("Documento=dfe"));
}

TEST(HttpClient, AStatusIsAReplyAndARefusedConnectionAnError)
{
    test::FakeHttpServer servidor;
    http::Request req;
    req.url = servidor.url() + QStringLiteral("/nada");
    EXPECT_EQ(http::send(req).status, 404);

    req.url = test::FakeHttpServer::enderecoSemServidor();
    req.user = QStringLiteral("u");
    req.password = QStringLiteral("segredo-que-nao-aparece");
    try {
        http::send(req);
        FAIL() << "no error";
    } catch (const http::HttpError& e) {
        EXPECT_NE(e.code(), 0);
        EXPECT_FALSE(e.message().contains(QStringLiteral("segredo-que-nao-aparece")));
    }
}

} // namespace
