// The XML store client against its fake on 127.0.0.1: the request the service receives, the records
// read back in order, an empty answer, a refused connection and a SOAP fault.
#include "ClienteExternoLimite.h"
#include "FakeHttpServer.h"
#include "FakeXmlStore.h"
#include "ScopedSettings.h"
#include "platform/http/HttpClient.h"
#include "platform/xml/Xml.h"
#include "xmlimport/ClienteISDM.h"

#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::xmlimport;

namespace {

// Fills every field but the cancellation date with a non-empty value, so a field the client drops
// on reading shows up as a mismatch. Only CANCELADA gets dtcancelamento; any other situation
// leaves a null QString, which compares equal to an empty one, so the client may return either.
NFeStruct registro(const QString& chave, const QString& situacao, int nnf)
{
    NFeStruct r;
    r.chave = chave;
    r.situacao = situacao;
    r.serie = QStringLiteral("1");
    r.dtautorizacao = QStringLiteral("02/05/2024 10:05:00");
    r.dtemissao = QStringLiteral("02/05/2024");
    r.dtcancelamento = situacao == QLatin1String("CANCELADA") ? QStringLiteral("03/05/2024") : QString();
    r.docdestinatario = QStringLiteral("44555666000199");
    // The ampersand has to be escaped in the reply and unescaped by the client; a raw one would
    // break the XML.
    r.nomedestinatario = QStringLiteral("Kavro Carnes & Cia");
    r.cnpj = QStringLiteral("11222333000181");
    r.nnf = nnf;
    // Differs from nnf on purpose: 123 gives 1230, so a reader that mixes up the two integers
    // fails the comparison.
    r.codnf = nnf * 10;
    // Markup carried as text: it must come back as this string and not be read as a child element
    // of the record.
    r.xmldestinatario = QStringLiteral("<nfeProc/>");
    r.eventos = 2;
    r.email = QStringLiteral("fiscal@exemplo.com.br");
    return r;
}

// Runs instalaClienteISDM() on each call. As an argument of GetISDM it is evaluated before
// GetISDM's body starts, so each test has the client installed when run alone or in any order, and
// the installation has to bear being repeated within one test.
ConexaoISDM conexao()
{
    instalaClienteISDM();
    ConexaoISDM c;
    c.usuario = QStringLiteral("grupo-usuario");
    c.senha = QStringLiteral("senha-secreta");
    c.cabecalhos = {{"encode", "true"}, {"cnpj", "44555666000199"}, {"grupo", "G1"}};
    c.tempoMaximoMs = 10000;
    return c;
}

TEST(XmlStoreClient, TheServiceReceivesTheOperationItsArgumentsAndTheCredentials)
{
    test::FakeXmlStore loja;
    // With false the second argument is the SOAP address itself; with true, as in the WSDL tests
    // below, it is the address of the description from which the SOAP address is read.
    auto isdm = GetISDM(false, loja.enderecoSoap(), conexao());
    // The last argument starts with a space and holds single quotes. It is compared whole further
    // down, so trimming it or altering the quotes on the way would fail the test.
    isdm->ConsultaNotasDestinadas(QStringLiteral("G1"), QStringLiteral("44555666000199"), QStringLiteral("17/04/2024"),
                                  QStringLiteral("02/05/2024"), 50,
                                  QStringLiteral(" chave like '35240511222333000181550010000001231000001238'"));
    const auto chamadas = loja.chamadas();
    // ASSERT and not EXPECT, because chamadas[0] below would be out of range if no call had
    // arrived.
    ASSERT_EQ(chamadas.size(), 1u);
    const auto& c = chamadas[0];
    EXPECT_EQ(c.operacao, QStringLiteral("ConsultaNotasDestinadas"));
    // The double quotes belong to the header's value, so they are part of the expected bytes.
    EXPECT_EQ(c.soapAction, QByteArray("\"urn:U_SDM-ISDM#ConsultaNotasDestinadas\""));
    EXPECT_EQ(c.grupo, QStringLiteral("G1"));
    EXPECT_EQ(c.cnpj, QStringLiteral("44555666000199"));
    EXPECT_EQ(c.datainicial, QStringLiteral("17/04/2024"));
    EXPECT_EQ(c.datafinal, QStringLiteral("02/05/2024"));
    EXPECT_EQ(c.limit, 50);
    EXPECT_EQ(c.customwhere, QStringLiteral(" chave like '35240511222333000181550010000001231000001238'"));
    EXPECT_EQ(c.usuario, QStringLiteral("grupo-usuario"));
    EXPECT_EQ(c.senha, QStringLiteral("senha-secreta"));
    // HTTP header names are case-insensitive, so the lookup ignores case. A header that was not
    // sent gives an empty array, which fails the comparisons below.
    const auto cabecalho = [&](const QByteArray& nome) {
        for (const auto& [k, v] : c.cabecalhos)
            if (k.compare(nome, Qt::CaseInsensitive) == 0)
                return v;
        return QByteArray();
    };
    EXPECT_EQ(cabecalho("grupo"), QByteArray("G1"));
    EXPECT_EQ(cabecalho("encode"), QByteArray("true"));
}

TEST(XmlStoreClient, RecordsReadBackInOrderInlineOrByReference)
{
    // The cancelled record stands between two authorised ones, so a cancellation date carried over
    // from one record to the next would show in the third. The keys and numbers differ, which
    // exposes a changed order.
    const NFeStructArray registros = {registro(QStringLiteral("352405"), QStringLiteral("AUTORIZADA"), 123),
                                      registro(QStringLiteral("352406"), QStringLiteral("CANCELADA"), 124),
                                      registro(QStringLiteral("352407"), QStringLiteral("AUTORIZADA"), 125)};
    // The same records are sent in both reply forms, each from a new store, and must read back the
    // same. The trace names the form in a failure.
    for (const bool referencia : {false, true}) {
        SCOPED_TRACE(referencia ? "multi-reference" : "inline");
        test::FakeXmlStore loja;
        loja.setMultiReferencia(referencia);
        loja.setRegistros(registros);
        const NFeStructArray lidos = GetISDM(false, loja.enderecoSoap(), conexao())
                                         ->ConsultaNotasDestinadas(QStringLiteral("G1"), QStringLiteral("1"), QStringLiteral("01/05/2024"),
                                                                   QStringLiteral("02/05/2024"), 50, QString());
        // Stops the test before the loop indexes registros with positions taken from lidos; a
        // longer answer would otherwise read past its end.
        ASSERT_EQ(lidos.size(), registros.size());
        for (size_t i = 0; i < lidos.size(); ++i) {
            const NFeStruct& a = lidos[i];
            const NFeStruct& b = registros[i];
            EXPECT_EQ(a.chave, b.chave);
            EXPECT_EQ(a.situacao, b.situacao);
            EXPECT_EQ(a.serie, b.serie);
            EXPECT_EQ(a.dtautorizacao, b.dtautorizacao);
            EXPECT_EQ(a.dtemissao, b.dtemissao);
            EXPECT_EQ(a.dtcancelamento, b.dtcancelamento);
            EXPECT_EQ(a.docdestinatario, b.docdestinatario);
            EXPECT_EQ(a.nomedestinatario, b.nomedestinatario);
            EXPECT_EQ(a.cnpj, b.cnpj);
            EXPECT_EQ(a.nnf, b.nnf);
            EXPECT_EQ(a.codnf, b.codnf);
            EXPECT_EQ(a.xmldestinatario, b.xmldestinatario);
            EXPECT_EQ(a.eventos, b.eventos);
            EXPECT_EQ(a.email, b.email);
        }
    }
}

TEST(XmlStoreClient, EmptyAnswerFaultAndRefusedConnection)
{
    test::FakeXmlStore loja;
    auto isdm = GetISDM(false, loja.enderecoSoap(), conexao());
    // One query for all the cases here, so a different outcome comes from the server's side and
    // not from the arguments.
    const auto consulta = [](ISDM& s) {
        return s.ConsultaNotasDestinadas(QStringLiteral("G1"), QStringLiteral("1"), QStringLiteral("01/05/2024"),
                                         QStringLiteral("02/05/2024"), 50, QString());
    };
    // No records were set in the store, so the answer is an empty array and not an exception.
    EXPECT_TRUE(consulta(*isdm).empty());

    // Same client as in the empty answer. The accented text also checks that the fault's message
    // keeps its characters through encoding and decoding.
    loja.respondeFalha(QStringLiteral("SOAP-ENV:Server"), QStringLiteral("Grupo G1 não encontrado"));
    try {
        consulta(*isdm);
        // FAIL() returns from the test without throwing, so the handler below does not see it. An
        // exception of another type leaves the block and is reported by the test framework.
        FAIL() << "no fault raised";
    } catch (const SoapFault& f) {
        EXPECT_EQ(f.message(), QStringLiteral("Grupo G1 não encontrado"));
        EXPECT_EQ(f.faultcode(), QStringLiteral("SOAP-ENV:Server"));
    }

    // The client is created outside EXPECT_THROW: building it must succeed with nobody listening,
    // and only the call may raise the transport error.
    auto semServidor = GetISDM(false, test::FakeHttpServer::enderecoSemServidor() + QStringLiteral("/XmlDbWS.dll/soap/ISDM"), conexao());
    EXPECT_THROW(consulta(*semServidor), http::HttpError);

    // An answer that is no SOAP message (a page of another service)
    test::FakeHttpServer outro;
    outro.rota("POST", QStringLiteral("/XmlDbWS.dll/soap/ISDM"), [](const test::PedidoHttp&) {
        test::RespostaHttp r;
        r.status = 502;
        r.corpo = "Bad gateway";
        return r;
    });
    EXPECT_THROW(consulta(*GetISDM(false, xmlimport::enderecoSoapISDM(outro.url()), conexao())), kavro::Error);
}

// The client's call through the bad replies of tests/support/ClienteExternoLimite.h: each ends in a
// short error without its login, in any form the page echoes it.
TEST(XmlStoreClient, BadRepliesEndInShortErrorsWithoutTheLogin)
{
    test::ScopedSettings settings;
    test::FakeRespostaGrande ruim;
    // The login as HTTP Basic authentication sends it, base64 of user:password. Both this and the
    // plain password must match conexao(); if they drift apart, the check looks for text that was
    // never sent.
    const QString basic = QString::fromLatin1(QByteArray("grupo-usuario:senha-secreta").toBase64());
    test::verificaClientesExternos(ruim, {{"the XML store's SOAP service",
                                           [](const QString& base) {
                                               return test::desfechoDe([&] {
                                                   GetISDM(false, xmlimport::enderecoSoapISDM(base), conexao())
                                                       ->ConsultaNotasDestinadas(QStringLiteral("G1"), QStringLiteral("1"), QStringLiteral("01/05/2024"),
                                                                                 QStringLiteral("02/05/2024"), 50, QString());
                                               });
                                           },
                                           {QStringLiteral("senha-secreta"), basic}}});
}

TEST(XmlStoreClient, AddressFromTheWsdlOrFromTheInstallationsServer)
{
    test::FakeXmlStore loja;
    EXPECT_EQ(GetISDM(true, loja.enderecoWsdl(), conexao())->endereco(), loja.enderecoSoap());

    test::ScopedSettings settings;
    // Has to come before the setting is written: a null address sends GetISDM to the settings, and
    // with no server there it throws.
    EXPECT_THROW(GetISDM(false, QString(), conexao()), kavro::Error) << "no server configured";
    // The trailing slash is deliberate: the address built from it must still equal enderecoSoap(),
    // without a doubled slash.
    settings.set(QStringLiteral("xmlstore/servidor"), loja.url() + QStringLiteral("/"));
    EXPECT_EQ(GetISDM(false, QString(), conexao())->endereco(), loja.enderecoSoap());
    EXPECT_EQ(GetISDM(true, QString(), conexao())->endereco(), loja.enderecoSoap());
}

// A WSDL that names another port, another host or a weaker scheme: the client refuses it, and the
// credentials reach no server but the configured one.
TEST(XmlStoreClient, AWsdlNamingAnotherOriginIsRefusedAndTheOtherServerReceivesNothing)
{
    test::FakeXmlStore outraPorta;   // would answer the calls
    test::FakeHttpServer descricao;
    QString local;
    // Captures local by reference, so each request is answered with the address held at that
    // moment. The test changes the description by assigning local before the client asks for it.
    descricao.rota("GET", QStringLiteral("/XmlDbWS.dll/wsdl/ISDM"), [&local](const test::PedidoHttp&) {
        test::RespostaHttp r;
        r.tipo = "text/xml; charset=utf-8";
        r.corpo = QStringLiteral("<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\">"
                                 "<service name=\"ISDMservice\"><port name=\"ISDMPort\"><soap:address location=\"%1\"/></port>"
                                 "</service></definitions>")
                      .arg(local.toHtmlEscaped())
                      .toUtf8();
        return r;
    });
    const QString wsdl = xmlimport::enderecoWsdlISDM(descricao.url());
    const QString porta = QString::number(descricao.porta());
    // The second and third keep the description's own port, so only the host name or the scheme
    // differs; localhost counts as another host even where it resolves to 127.0.0.1. The last has
    // no scheme and would take the description's, leaving host and port to differ.
    const QString outros[] = {
        outraPorta.enderecoSoap(),                                                   // another port
        QStringLiteral("http://localhost:%1/XmlDbWS.dll/soap/ISDM").arg(porta),        // another host name
        QStringLiteral("https://127.0.0.1:%1/XmlDbWS.dll/soap/ISDM").arg(porta),       // another scheme
        QStringLiteral("//127.0.0.2:%1/XmlDbWS.dll/soap/ISDM").arg(outraPorta.porta()),
    };
    for (const QString& o : outros) {
        SCOPED_TRACE(o.toStdString());
        local = o;
        try {
            // Creation and query share the try block, so the refusal may come from either step.
            GetISDM(true, wsdl, conexao())->ConsultaNotasDestinadas(QStringLiteral("G1"), QStringLiteral("1"), QString(), QString(), 1, QString());
            FAIL() << "the address was taken";
        } catch (const kavro::Error& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("A descrição do serviço de XML indica o endereço"))) << qPrintable(e.message());
            EXPECT_FALSE(e.message().contains(QStringLiteral("senha-secreta")));
        }
    }
    // Checked after the loop, so it covers the requests of all four addresses.
    EXPECT_TRUE(outraPorta.pedidos().empty());
    EXPECT_TRUE(outraPorta.chamadas().empty());

    // the same origin, written out or as a path: taken
    local = QStringLiteral("/XmlDbWS.dll/soap/ISDM");
    // A location that is only a path is resolved against the description's own address, which
    // gives the full SOAP address on the same host and port.
    EXPECT_EQ(GetISDM(true, wsdl, conexao())->endereco(), xmlimport::enderecoSoapISDM(descricao.url()));
    local = xmlimport::enderecoSoapISDM(descricao.url());
    EXPECT_EQ(GetISDM(true, wsdl, conexao())->endereco(), local);
}

// A reply nested a million levels deep is refused with the limit's message; the client goes on.
TEST(XmlStoreClient, AReplyNestedBeyondTheLimitIsRefused)
{
    test::FakeHttpServer profundo;
    profundo.rota("POST", QStringLiteral("/XmlDbWS.dll/soap/ISDM"), [](const test::PedidoHttp&) {
        test::RespostaHttp r;
        r.tipo = "text/xml; charset=utf-8";
        r.corpo = "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
                  "<NS1:ConsultaNotasDestinadasResponse><return>";
        // Each level takes 7 bytes, 3 to open and 4 to close, so a million levels need 7,000,000;
        // the rest leaves room for the envelope, and the string does not regrow in the loops.
        r.corpo.reserve(8 * 1000000);
        for (int i = 0; i < 1000000; ++i)
            r.corpo += "<a>";
        for (int i = 0; i < 1000000; ++i)
            r.corpo += "</a>";
        r.corpo += "</return></NS1:ConsultaNotasDestinadasResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";
        return r;
    });
    auto isdm = GetISDM(false, xmlimport::enderecoSoapISDM(profundo.url()), conexao());
    try {
        isdm->ConsultaNotasDestinadas(QStringLiteral("G1"), QStringLiteral("1"), QString(), QString(), 1, QString());
        FAIL() << "read";
    } catch (const xml::XmlError& e) {
        // The number in the text tells the depth refusal from any other XML error. If the reader's
        // limit changes, this has to change with it.
        EXPECT_TRUE(e.message().contains(QStringLiteral("256"))) << qPrintable(e.message());
    }
}

} // namespace
