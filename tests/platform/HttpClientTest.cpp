// One HTTP call: what the server receives (method, headers, Basic authentication, form body) and how
// a refused connection is reported without the credentials.
#include "FakeHttpServer.h"
#include "ServidorMudo.h"
#include "TemposObservados.h"
#include "platform/http/HttpClient.h"

#include <gtest/gtest.h>
#include <chrono>
#include <thread>

using namespace kavro;

namespace {

// libcurl reads a time-out of 0 as none: a request without a positive one gets the defaults.
TEST(HttpClient, ARequestWithoutAPositiveTimeOutGetsTheDefaults)
{
    test::ServidorMudo mudo;
    test::TemposObservados tempos(400);
    const http::Request padrao;
    const struct {
        int conexaoMs, totalMs;
        int esperadoConexaoMs, esperadoTotalMs;
    } casos[] = {
        {0, 0, padrao.connectTimeoutMs, padrao.timeoutMs},
        {-1, -2147483647 - 1, padrao.connectTimeoutMs, padrao.timeoutMs},
        {2000, 0, 2000, padrao.timeoutMs},
        {0, 3000, padrao.connectTimeoutMs, 3000},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.totalMs);
        tempos.limpa();
        http::Request req;
        req.url = mudo.url() + QStringLiteral("/nada");
        req.connectTimeoutMs = c.conexaoMs;
        req.timeoutMs = c.totalMs;
        try {
            http::send(req);
            ADD_FAILURE() << "a server that never answers";
        } catch (const http::HttpError& e) {
            EXPECT_EQ(e.kind(), http::HttpError::Kind::Timeout) << qPrintable(e.message());
        }
        ASSERT_EQ(tempos.vistos().size(), 1u);
        EXPECT_EQ(tempos.vistos()[0].conexaoMs, c.esperadoConexaoMs);
        EXPECT_EQ(tempos.vistos()[0].totalMs, c.esperadoTotalMs);
    }
    EXPECT_EQ(padrao.connectTimeoutMs, 15000);
    EXPECT_EQ(padrao.timeoutMs, 120000);
}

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

namespace {

test::RespostaHttp redireciona(const QString& para)
{
    test::RespostaHttp r;
    r.status = 302;
    r.cabecalhos = {{"Location", para.toUtf8()}};
    return r;
}

test::RespostaHttp respondeOk(const test::PedidoHttp&)
{
    test::RespostaHttp r;
    r.corpo = "ok";
    return r;
}

} // namespace

// libcurl's own words, which never reach a message.
void semIngles(const QString& mensagem)
{
    for (const char* ingles : {"Operation", "timed out", "milliseconds", "bytes received", "Connection", "refused", "Couldn't",
                               "Could not", "resolve", "SSL", "certificate", "Failed"})
        EXPECT_FALSE(mensagem.contains(QLatin1String(ingles), Qt::CaseInsensitive)) << ingles << ": " << qPrintable(mensagem);
}

TEST(HttpClient, ASelfSignedServerIsRefusedUntilItsAuthorityIsNamed)
{
    test::FakeHttpServer servidor(test::FakeHttpServer::Tls::Sim);
    servidor.rota("GET", QStringLiteral("/seguro"), respondeOk);
    http::Request req;
    req.url = servidor.url() + QStringLiteral("/seguro");
    try {
        http::send(req);
        FAIL() << "a self-signed certificate was accepted";
    } catch (const http::HttpError& e) {
        EXPECT_EQ(e.kind(), http::HttpError::Kind::Tls) << e.message().toStdString();
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Falha na comunicação com https://127.0.0.1:"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().endsWith(QStringLiteral(": o certificado do servidor não foi aceito (conexão segura TLS recusada).")))
            << qPrintable(e.message());
        semIngles(e.message());
    }
    EXPECT_TRUE(servidor.pedidos().empty());

    req.caFile = servidor.arquivoCertificado();
    const http::Response r = http::send(req);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, QByteArray("ok"));
}

TEST(HttpClient, TransportFailuresSayTheirKind)
{
    http::Request req;
    req.url = test::FakeHttpServer::enderecoSemServidor();
    try {
        http::send(req);
        FAIL() << "no error";
    } catch (const http::HttpError& e) {
        EXPECT_EQ(e.kind(), http::HttpError::Kind::Refused);
        EXPECT_TRUE(e.message().endsWith(QStringLiteral(": a conexão foi recusada pelo servidor (verifique o endereço, a porta e se o "
                                                        "serviço está ativo).")))
            << qPrintable(e.message());
        semIngles(e.message());
    }

    test::FakeHttpServer lento;
    lento.rota("GET", QStringLiteral("/lento"), [](const test::PedidoHttp& p) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return respondeOk(p);
    });
    req.url = lento.url() + QStringLiteral("/lento");
    req.timeoutMs = 300;
    try {
        http::send(req);
        FAIL() << "no error";
    } catch (const http::HttpError& e) {
        EXPECT_EQ(e.kind(), http::HttpError::Kind::Timeout);
        EXPECT_EQ(e.message(), QStringLiteral("Falha na comunicação com %1: o servidor não respondeu dentro do tempo limite (0,3 s).").arg(req.url));
        semIngles(e.message());
    }

}

TEST(HttpClient, EachTransferFailureIsToldInPortuguese)
{
    const http::TemposChamada tempos{4000, 30000};
    const struct {
        int codigo;   // libcurl's
        bool conectou;
        const char* texto;
    } casos[] = {
        {28, true, "o servidor não respondeu dentro do tempo limite (30 s)."},
        {28, false, "o servidor não aceitou a conexão dentro do tempo limite (4 s)."},
        {7, false, "a conexão foi recusada pelo servidor (verifique o endereço, a porta e se o serviço está ativo)."},
        {6, false, "o servidor não foi encontrado (verifique o nome do servidor)."},
        {60, true, "o certificado do servidor não foi aceito (conexão segura TLS recusada)."},
        {35, true, "falha ao estabelecer a conexão segura (TLS)."},
        {52, true, "o servidor encerrou a conexão sem responder."},
        {56, true, "a conexão foi interrompida durante a transferência."},
        {3, false, "o endereço do serviço é inválido."},
        {99, false, "erro de comunicação (código 99)."},
    };
    for (const auto& c : casos)
        EXPECT_EQ(http::motivoFalhaTransporte(c.codigo, tempos, c.conectou), QString::fromUtf8(c.texto)) << c.codigo;
}

TEST(HttpClient, RedirectsAreFollowedOnRequestAndCredentialsStayWithTheirOrigin)
{
    test::FakeHttpServer origem, outro;
    origem.rota("POST", QStringLiteral("/a"), [&](const test::PedidoHttp&) { return redireciona(QStringLiteral("/b")); });
    origem.rota("GET", QStringLiteral("/b"), respondeOk);
    origem.rota("POST", QStringLiteral("/fora"), [&](const test::PedidoHttp&) { return redireciona(outro.url() + "/c"); });
    outro.rota("GET", QStringLiteral("/c"), respondeOk);

    http::Request req;
    req.method = "POST";
    req.url = origem.url() + QStringLiteral("/a");
    req.user = QStringLiteral("u");
    req.password = QStringLiteral("segredo");
    req.headers = {{"Authorization", "Bearer tok"}, {"X-Outro", "1"}};
    EXPECT_EQ(http::send(req).status, 302);   // not followed unless asked

    req.followRedirects = true;
    origem.limpaPedidos();
    EXPECT_EQ(http::send(req).body, QByteArray("ok"));
    auto pedidos = origem.pedidos();
    ASSERT_EQ(pedidos.size(), 2u);
    EXPECT_EQ(pedidos[1].metodo, QByteArray("GET"));
    EXPECT_EQ(pedidos[1].cabecalho("Authorization"), QByteArray("Bearer tok"));   // same origin

    req.url = origem.url() + QStringLiteral("/fora");
    req.headers = {{"X-Outro", "1"}};
    EXPECT_EQ(http::send(req).body, QByteArray("ok"));
    const auto fora = outro.pedidos();
    ASSERT_EQ(fora.size(), 1u);
    EXPECT_TRUE(fora[0].cabecalho("Authorization").isEmpty());
    EXPECT_TRUE(fora[0].senha.isEmpty());
    EXPECT_EQ(fora[0].cabecalho("X-Outro"), QByteArray("1"));
}

TEST(HttpClient, UrlEncodedTextKeepsTheUnreservedSetAndEncodesUtf8BytesInUpperCase)
{
    const struct {
        const char* texto;
        const char* codificado;
    } casos[] = {
        {"a=b", "a%3Db"},
        {"linha1\r\nlinha2", "linha1%0D%0Alinha2"},
        {"dois termos", "dois+termos"},
        {"café", "caf%C3%A9"},
        {"AZaz09!$'()*-.@_", "AZaz09!$'()*-.@_"},
        {"&%+/:;?#~", "%26%25%2B%2F%3A%3B%3F%23%7E"},
        {"", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(http::urlEncodedText(QString::fromUtf8(c.texto)), QByteArray(c.codificado)) << c.texto;
}
