// The SOAP call shared by the system's SOAP clients: the envelope in each form its callers ask for,
// the headers and body the server receives, and how a fault, an HTTP error, a reply that is not SOAP
// and a refused connection reach the caller.
#include "ClienteExternoLimite.h"
#include "FakeHttpServer.h"
#include "ScopedSettings.h"
#include "platform/soap/ChamadaSoap.h"
#include "platform/xml/Xml.h"

#include <gtest/gtest.h>

using namespace kavro;

namespace {

// The prefixes s and r differ from those the requests use, so reading this reply depends on local
// names and not on prefixes.
const QByteArray kRespostaSoapOk = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                   "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                                   "<r:OpResponse xmlns:r=\"urn:x\"><r:return>pronto</r:return></r:OpResponse>"
                                   "</s:Body></s:Envelope>";

// Gives the tests a complete RPC call that they then adjust. The accented text in corpo makes the
// encoding of the body matter, and servico is the fragment that completes the error sentence "O
// serviço de teste respondeu...".
soap::ChamadaSoap chamadaRpc(const QString& endereco)
{
    soap::ChamadaSoap c;
    c.endereco = endereco;
    c.acao = QStringLiteral("urn:x#Op");
    c.forma.estiloCodificacao = QString::fromLatin1(soap::kCodificacaoSoap11);
    c.forma.prefixos = soap::prefixosRpcEncoded();
    c.corpo = QStringLiteral("<NS1:Op xmlns:NS1=\"urn:x\"><a xsi:type=\"xsd:string\">ação</a></NS1:Op>");
    c.servico = QStringLiteral("de teste");
    c.tempoMaximoMs = 10000;
    return c;
}

TEST(ChamadaSoap, EnvelopesInTheFormsTheCallersAsk)
{
    soap::FormaEnvelope rpc;
    rpc.estiloCodificacao = QString::fromLatin1(soap::kCodificacaoSoap11);
    rpc.prefixos = soap::prefixosRpcEncoded();
    // The comparison is byte for byte, so the order of the namespace declarations and the absence
    // of white space count too. encodingStyle belongs on the Body, not on the Envelope.
    EXPECT_EQ(soap::envelopeSoap(rpc, QStringLiteral("<x/>")),
              QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                         "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
                         " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
                         " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
                         " xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">"
                         "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><x/>"
                         "</SOAP-ENV:Body></SOAP-ENV:Envelope>"));

    // The same form with another encoding changes both the declaration and the bytes. In
    // ISO-8859-1 ç is E7 and ã is E3, but the euro sign has no place there and must become the
    // character reference &#8364; (U+20AC) instead of being lost.
    rpc.codificacao = QStringLiteral("ISO-8859-1");
    const QByteArray latin1 = soap::envelopeSoap(rpc, QStringLiteral("<x>ação €</x>"));
    EXPECT_TRUE(latin1.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
    EXPECT_TRUE(latin1.contains("<x>a\xe7\xe3o &#8364;</x>")) << latin1.constData();

    // Without an encoding style or extra prefixes, the Body carries no attribute and the Envelope
    // declares just its own namespace, under the chosen prefix.
    soap::FormaEnvelope documento;
    documento.prefixo = QStringLiteral("soap");
    EXPECT_EQ(soap::envelopeSoap(documento, QStringLiteral("<y/>")),
              QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                         "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><y/>"
                         "</soap:Body></soap:Envelope>"));
}

TEST(ChamadaSoap, PostsTheEnvelopeWithItsHeadersAndAnswersTheBody)
{
    kavro::test::FakeHttpServer servidor;
    servidor.rota("POST", QStringLiteral("/soap"), [](const kavro::test::PedidoHttp&) {
        kavro::test::RespostaHttp r;
        r.tipo = "text/xml; charset=utf-8";
        r.corpo = kRespostaSoapOk;
        return r;
    });
    soap::ChamadaSoap c = chamadaRpc(servidor.url() + QStringLiteral("/soap"));
    c.usuario = QStringLiteral("ana");
    c.senha = QStringLiteral("s3nha");
    c.cabecalhos = {{"cnpj", "11222333000181"}};
    // The returned node is a handle into this document, so the document must outlive it.
    pugi::xml_document resposta;
    const pugi::xml_node body = soap::chama(c, resposta);
    EXPECT_EQ(xml::localName(body), QStringLiteral("Body"));
    // The path names elements without their prefixes; the reply itself writes r:OpResponse and
    // r:return.
    EXPECT_EQ(xml::textAt(body, "OpResponse/return"), QStringLiteral("pronto"));

    const auto pedidos = servidor.pedidos();
    // One request only, and it already carries the user: the credentials go out at once, without
    // waiting for the server to refuse a first attempt.
    ASSERT_EQ(pedidos.size(), 1u);
    // The action is set without quotes and must travel inside them, as SOAP 1.1 writes this
    // header.
    EXPECT_EQ(pedidos[0].cabecalho("SOAPAction"), QByteArray("\"urn:x#Op\""));
    EXPECT_EQ(pedidos[0].cabecalho("Content-Type"), QByteArray("text/xml; charset=utf-8"));
    EXPECT_EQ(pedidos[0].cabecalho("cnpj"), QByteArray("11222333000181"));
    EXPECT_EQ(pedidos[0].usuario, QStringLiteral("ana"));
    // The body must be the envelope built from the same form and content, unchanged by the
    // transport.
    EXPECT_EQ(pedidos[0].corpo, soap::envelopeSoap(c.forma, c.corpo));
}

// Tells four failures apart by exception type. A fault wins over its HTTP status, a 500 without
// SOAP is an HttpError, a 200 without SOAP is a plain Error, and a refused connection is an
// HttpError of kind Refused. Each FAIL() inside a try catches the case where nothing was thrown;
// an exception of a type not listed escapes and fails the test as well.
TEST(ChamadaSoap, FaultHttpErrorNonSoapReplyAndRefusedConnection)
{
    kavro::test::FakeHttpServer servidor;
    servidor.rota("POST", QStringLiteral("/falha"), [](const kavro::test::PedidoHttp&) {
        kavro::test::RespostaHttp r;
        // SOAP 1.1 sends faults with status 500, so the body has to be looked at before the status
        // is reported as the error.
        r.status = 500;
        r.corpo = "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
                  "<faultcode>soap:Client</faultcode><faultstring>Login inválido</faultstring></soap:Fault></soap:Body></soap:Envelope>";
        return r;
    });
    servidor.rota("POST", QStringLiteral("/erro"), [](const kavro::test::PedidoHttp&) {
        kavro::test::RespostaHttp r;
        r.status = 500;
        r.corpo = "Internal Server Error";
        return r;
    });
    // The status is left at its default, which the message checked below shows to be 200.
    servidor.rota("POST", QStringLiteral("/texto"), [](const kavro::test::PedidoHttp&) {
        kavro::test::RespostaHttp r;
        r.corpo = "isto não é XML";
        return r;
    });
    pugi::xml_document resposta;
    try {
        soap::chama(chamadaRpc(servidor.url() + QStringLiteral("/falha")), resposta);
        FAIL() << "a fault must raise";
    } catch (const soap::SoapFault& f) {
        EXPECT_EQ(f.message(), QStringLiteral("Login inválido"));
        EXPECT_EQ(f.faultcode(), QStringLiteral("soap:Client"));
    }
    try {
        soap::chama(chamadaRpc(servidor.url() + QStringLiteral("/erro")), resposta);
        FAIL() << "an HTTP error must raise";
    } catch (const http::HttpError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("O serviço de teste respondeu sem uma mensagem SOAP (HTTP 500)."));
    }
    try {
        soap::chama(chamadaRpc(servidor.url() + QStringLiteral("/texto")), resposta);
        FAIL() << "a reply that is not SOAP must raise";
    } catch (const http::HttpError&) {
        FAIL() << "a 200 reply is no HTTP error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("O serviço de teste respondeu sem uma mensagem SOAP (HTTP 200)."));
    }
    soap::ChamadaSoap semServidor = chamadaRpc(kavro::test::FakeHttpServer::enderecoSemServidor());
    // A distinctive password makes the search below meaningful: it could not turn up in the
    // message by chance.
    semServidor.senha = QStringLiteral("s3nha-secreta");
    try {
        soap::chama(semServidor, resposta);
        FAIL() << "a refused connection must raise";
    } catch (const http::HttpError& e) {
        EXPECT_EQ(e.kind(), http::HttpError::Kind::Refused);
        EXPECT_FALSE(e.message().contains(QStringLiteral("s3nha-secreta")));
    }
}

// The call through the bad replies of tests/support/ClienteExternoLimite.h, and a fault whose text
// repeats the password at length: each ends in a short error without the credentials.
TEST(ChamadaSoap, BadRepliesAndALongFaultEndInShortErrorsWithoutTheCredentials)
{
    kavro::test::ScopedSettings settings;
    const QString senha = QStringLiteral("Senha-Soap-31");
    // Basic authentication sends user and password joined by a colon in Base64, which anyone can
    // decode. The encoded form therefore counts as a secret just like the password, and both are
    // searched for.
    const QString basic = QString::fromLatin1(QByteArray("integrador:" + senha.toUtf8()).toBase64());
    // Captures senha by reference, so it may be used only while this test's locals exist.
    const auto chamada = [&senha](const QString& endereco) {
        soap::ChamadaSoap c = chamadaRpc(endereco);
        c.usuario = QStringLiteral("integrador");
        c.senha = senha;
        return c;
    };
    kavro::test::FakeRespostaGrande ruim;
    // Each entry joins a label, a call that takes the server's base address, and the texts that
    // must not show up in its errors. The call makes a new response document each time, so nothing
    // is carried from one reply to the next.
    kavro::test::verificaClientesExternos(ruim, {{"a SOAP call",
                                                 [&chamada](const QString& base) {
                                                     return kavro::test::desfechoDe([&] {
                                                         pugi::xml_document resposta;
                                                         soap::chama(chamada(base + QStringLiteral("/servico")), resposta);
                                                     });
                                                 },
                                                 {senha, basic}}});

    kavro::test::FakeHttpServer servidor;
    servidor.rota("POST", QStringLiteral("/falha"), [](const kavro::test::PedidoHttp& p) {
        QByteArray texto = "Login recusado";
        // The server echoes the header and password it actually received until the text reaches
        // 100 KiB (102400 bytes). The secrets thus recur throughout the fault, and masking just
        // the first occurrence would not be enough.
        while (texto.size() < 100 * 1024)
            texto += " Authorization: " + p.cabecalho("Authorization") + " senha " + p.senha.toUtf8();
        kavro::test::RespostaHttp r;
        r.status = 500;
        r.corpo = "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
                  "<faultcode>soap:Client</faultcode><faultstring>" + texto + "</faultstring></soap:Fault></soap:Body></soap:Envelope>";
        return r;
    });
    pugi::xml_document resposta;
    try {
        soap::chama(chamada(servidor.url() + QStringLiteral("/falha")), resposta);
        FAIL() << "a fault must raise";
    } catch (const soap::SoapFault& f) {
        // The scheme name stays readable and the value after it is masked. On failure only 200
        // characters are printed, which keeps the log short if the message was not cut.
        EXPECT_TRUE(f.message().startsWith(QStringLiteral("Login recusado Authorization: Basic ********"))) << qPrintable(f.message().left(200));
        // Cutting the text must not cost the fault its type or code: it is still a SoapFault with
        // soap:Client.
        EXPECT_LT(f.message().size(), 1000);
        EXPECT_FALSE(f.message().contains(senha));
        EXPECT_FALSE(f.message().contains(basic));
        EXPECT_EQ(f.faultcode(), QStringLiteral("soap:Client"));
    }
}

} // namespace
