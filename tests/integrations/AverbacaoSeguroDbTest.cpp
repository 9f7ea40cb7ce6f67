// The cargo-insurance registration of a CT-e: the selection of the insurance row on both backends, the
// request the insurer receives, its replies, and the faults and transport errors, against a fake
// insurer on 127.0.0.1.
#include "FakeSeguradoraAverbacao.h"
#include "DataBaseDbTest.h"
#include "ScopedSettings.h"
#include "TestDatabase.h"

#include "integrations/U_AverbacaoSeguro.h"
#include "integrations/U_AverbacaoSeguroATM.h"
#include "platform/xml/Xml.h"

#include <QMutex>
#include <gtest/gtest.h>

using namespace kavro;
using kavro::edoc::FalhaSoap;
using kavro::edoc::TEnvioAverbacao;
using kavro::edoc::TTipoRetorno;
using kavro::edoc::TXMLAverbacao;
using kavro::edoc::enviarAverbacaoCTe;
using kavro::edoc::lerDadosAverbacao;
using kavro::edoc::lerRetornoAverbacao;

namespace {

using test::FakeSeguradora;
using test::envelopeResposta;
using test::kAverbado;

const QString kSenhaSeguradora = QStringLiteral("Seg#2026-atm");

// Each test starts from the same six CT-es, one for each way the selection can turn out, and from
// an endpoint setting that points at the local fake insurer. Tests change the outcome by replacing
// the fake's reply, the setting or a column, then call the production functions, which find the
// address and credentials through the settings and the database.
class AverbacaoDb : public test::DataBaseDbTest {
protected:
    void SetUp() override
    {
        test::DataBaseDbTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so this override would
        // go on to run its inserts without this check.
        if (IsSkipped())
            return;
        // The address ends in a slash here, while the certificate test below gives one as its
        // server returns it.
        configuracao.set(QStringLiteral("averbacao/endereco"), seguradora.url() + QStringLiteral("/"));
        exec("INSERT INTO KAVRO_FIS.SEGURADORA (ID_SEGURADORA, NOME, UTILIZA_WEB_SERVICE, CODIGO_ATM, USUARIO_WEB_SERVICE,"
             " SENHA_WEB_SERVICE) VALUES (1, 'ATM', 1, '00150', 'transp', '" + kSenhaSeguradora + "')");
        // Insurer 2 has no code, user or password, so a CT-e that points to it can only come out
        // as one without the web service.
        exec("INSERT INTO KAVRO_FIS.SEGURADORA (ID_SEGURADORA, NOME, UTILIZA_WEB_SERVICE) VALUES (2, 'Sem serviço', 0)");
        // 10: registered by the carrier; 11: the insurance of the sender only; 12: only row cancelled;
        // 13: a complement; 14: an insurer without the web service; 15: no insurance
        const char* const ctes[][3] = {{"10", "0", "<cteProc>autorizado ç ☃</cteProc>"}, {"11", "0", "x"}, {"12", "0", "x"},
                                       {"13", "1", "x"},                                    {"14", "0", "x"}, {"15", "0", "x"}};
        // Each CT-e gets a cancellation document, so a cancellation has something to send until a
        // test clears the column. The three values go through a single arg call, which substitutes
        // in one pass: a "%1" inside a document would not be replaced again. Only the document
        // needs fromUtf8, as the ids and types are plain ASCII.
        for (const auto& c : ctes)
            exec(QStringLiteral("INSERT INTO KAVRO_FIS.CTE (ID_CTE, CODIGO_EMPRESA, TIPO_CTE, ARQUIVO_CTE, XML_CANCELAMENTO)"
                                " VALUES (%1, 1, %2, '%3', '<procEventoCTe>cancelado</procEventoCTe>')")
                     .arg(QLatin1String(c[0]), QLatin1String(c[1]), QString::fromUtf8(c[2])));
        // The values are row, CT-e, insurer, responsible party and situation. Row 1 has a NULL
        // situation on purpose: a plain "differs from 'C'" condition is unknown for NULL in SQL
        // and would drop the row that must be found. Row 2 has the same 'P' as row 5, which does
        // get selected, so CT-e 11 is left out for its responsible party 0 and not for its
        // situation. Likewise CT-e 13 is left out for its type.
        const char* const seguros[] = {
            "(1, 10, 1, 4, NULL)", "(2, 11, 1, 0, 'P')", "(3, 12, 1, 4, 'C')", "(4, 13, 1, 4, 'P')", "(5, 14, 2, 4, 'P')",
        };
        for (const char* s : seguros)
            exec(QStringLiteral("INSERT INTO KAVRO_FIS.CTE_SEGURO (ID_CTE_SEGURO, ID_CTE, ID_SEGURADORA, RESPONSAVEL_SEGURO,"
                                " SITUACAO_AVERBACAO) VALUES ")
                 + QLatin1String(s));
    }
    test::ScopedSettings configuracao;
    FakeSeguradora seguradora;
};

TEST_P(AverbacaoDb, TheSelectionKeepsOnlyARegistrableRow)
{
    // This is the one seeded CT-e that passes the whole selection, and retorno 1 marks that. The
    // values 0 and -1 are checked at the end of the test.
    const TEnvioAverbacao e = lerDadosAverbacao(10);
    EXPECT_TRUE(e.utilizaWebService);
    EXPECT_EQ(e.retorno, 1);
    EXPECT_EQ(e.usuario, QStringLiteral("transp"));
    EXPECT_EQ(e.senha, kSenhaSeguradora);
    EXPECT_EQ(e.codAtm, QStringLiteral("00150"));
    // The cancellation document is read in the same selection even when nobody asked for a
    // cancellation; the first argument of enviarAverbacaoCTe decides whether it is sent.
    EXPECT_EQ(e.xmlCteCancel, QStringLiteral("<procEventoCTe>cancelado</procEventoCTe>"));

    const struct {
        double cte;
        TTipoRetorno tipo;
    } casos[] = {
        {11, TTipoRetorno::trNaoPossuiSeguradora},    // the sender's insurance
        {12, TTipoRetorno::trNaoPossuiSeguradora},    // its only row cancelled
        {13, TTipoRetorno::trNaoPossuiSeguradora},    // a complement is never registered
        {14, TTipoRetorno::trNaoUtilizaWebService},
        {15, TTipoRetorno::trNaoPossuiSeguradora},
        {99, TTipoRetorno::trNaoPossuiSeguradora},
    };
    // 99 has no CT-e row at all and 15 has one without insurance; callers get the same result for
    // both. The id is streamed into the failure message because all cases share these assertions.
    for (const auto& c : casos) {
        const TXMLAverbacao r = enviarAverbacaoCTe(false, c.cte);
        EXPECT_EQ(int(r.tipoRetorno), int(c.tipo)) << c.cte;
        EXPECT_TRUE(r.XML.isEmpty());
    }
    // Here the two refusals differ: 0 means a row was found but its insurer does not use the web
    // service, -1 means no row was found. enviarAverbacaoCTe turns them into
    // trNaoUtilizaWebService and trNaoPossuiSeguradora.
    EXPECT_EQ(lerDadosAverbacao(14).retorno, 0);
    EXPECT_EQ(lerDadosAverbacao(99).retorno, -1);
    // None of the refused CT-es may cause a request: the decision has to come from the database
    // before anything is sent.
    EXPECT_TRUE(seguradora.pedidos().empty());
}

TEST_P(AverbacaoDb, TheRequestCarriesTheFourTextsInLatin1)
{
    // No reply is set in this test, so the fake answers with its default, a successful
    // registration whose protocol is checked below.
    const TXMLAverbacao r = enviarAverbacaoCTe(false, 10);
    EXPECT_EQ(int(r.tipoRetorno), int(TTipoRetorno::trAverbado));
    EXPECT_EQ(r.ProtocoloAverbacao, QStringLiteral("0650123456789"));
    const auto pedidos = seguradora.pedidos();
    // An ASSERT and not an EXPECT, because indexing an empty list on the next line would be
    // undefined behaviour. The reference p stays valid as long as the local copy of the list does.
    ASSERT_EQ(pedidos.size(), 1u);
    const test::PedidoHttp& p = pedidos[0];
    // The quotation marks belong to the header's value.
    EXPECT_EQ(p.cabecalho("SOAPAction"), QByteArray("\"urn:ATMWebSvr#averbaCTe20\""));
    EXPECT_EQ(p.cabecalho("Content-Type"), QByteArray("text/xml; charset=ISO-8859-1"));
    // The declaration, the Content-Type charset and the bytes of the body must agree on
    // ISO-8859-1. This line and the next check look at raw bytes, since a parsed document would
    // hide how a character was written. The snowman is U+2603, which is 9731 in decimal. In the
    // literal below, the space after \xE7 ends the escape; a hexadecimal digit there would be read
    // as part of it.
    EXPECT_TRUE(p.corpo.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
    // "ç" one Latin-1 byte, the snowman beyond Latin-1 a character reference
    EXPECT_TRUE(p.corpo.contains("&lt;cteProc&gt;autorizado \xE7 &#9731;&lt;/cteProc&gt;"));

    pugi::xml_document doc;
    // fromLatin1 maps each byte to the code point of the same number, so byte E7 becomes "ç"
    // again. The parser then resolves the references, and the CT-e must come back as plain text
    // inside xmlCTe, not as child elements.
    xml::parse(doc, QString::fromLatin1(p.corpo));
    const pugi::xml_node operacao = xml::firstElement(xml::child(doc.document_element(), "Body"));
    EXPECT_EQ(xml::localName(operacao), QStringLiteral("averbaCTe20"));
    // The namespace has to be declared on the operation element itself, with this prefix; a
    // declaration on the envelope alone would not satisfy the check.
    EXPECT_STREQ(operacao.attribute("xmlns:NS1").value(), "urn:ATMWebSvr");
    QStringList nomes, valores;
    // Names and values are collected side by side and compared as whole lists, so an extra,
    // missing or reordered parameter fails as well as a wrong value.
    for (const pugi::xml_node& e : xml::elements(operacao)) {
        nomes << xml::localName(e);
        valores << xml::text(e);
    }
    EXPECT_EQ(nomes, QStringList({"usuario", "senha", "codatm", "xmlCTe"}));
    EXPECT_EQ(valores, QStringList({"transp", kSenhaSeguradora, "00150", QStringLiteral("<cteProc>autorizado ç ☃</cteProc>")}));
}

TEST_P(AverbacaoDb, ACancellationSendsTheStoredOrAnEmptyCancellationXml)
{
    // The results are ignored because only the two requests matter. Between them the column
    // becomes NULL, so the same CT-e covers both the stored document and its absence.
    enviarAverbacaoCTe(true, 10);
    exec("UPDATE KAVRO_FIS.CTE SET XML_CANCELAMENTO = NULL WHERE ID_CTE = 10");
    enviarAverbacaoCTe(true, 10);
    const auto pedidos = seguradora.pedidos();
    ASSERT_EQ(pedidos.size(), 2u);
    EXPECT_TRUE(pedidos[0].corpo.contains("&lt;procEventoCTe&gt;cancelado&lt;/procEventoCTe&gt;"));
    // Without a stored document the cancellation still goes out, and the parameter stays in the
    // request as an empty element with its type attribute instead of being left out.
    EXPECT_TRUE(pedidos[1].corpo.contains("<xmlCTe xsi:type=\"xsd:string\"></xmlCTe>"));
}

TEST_P(AverbacaoDb, FaultsAndRefusedConnectionsRaiseWithoutThePassword)
{
    // The insurer quotes the password inside its own fault text, the way a server might echo a
    // rejected login. The reply uses status 500, so the client must still read the body to get the
    // fault out of it.
    seguradora.respondeBruto(QByteArray("<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                        "<SOAP-ENV:Body><SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode>"
                                        "<faultstring>Usuario ou senha invalidos: ")
                                 + kSenhaSeguradora.toUtf8() + "</faultstring></SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>",
                             500);
    try {
        enviarAverbacaoCTe(false, 10);
        FAIL() << "no fault";
    } catch (const FalhaSoap& e) {
        // The mask has eight asterisks for a password of twelve characters, so it does not reveal
        // the length.
        EXPECT_EQ(e.message(), QStringLiteral("Usuario ou senha invalidos: ********"));
        EXPECT_EQ(e.faultcode(), QStringLiteral("SOAP-ENV:Server"));
    }
    // A body that is not XML holds no fault to read, so only the base type Error is required here.
    seguradora.respondeBruto("erro interno", 500);
    EXPECT_THROW(enviarAverbacaoCTe(false, 10), Error);

    // Nothing listens at this address, so the call fails before any reply exists. The message must
    // name the communication failure and still leave the password out.
    configuracao.set(QStringLiteral("averbacao/endereco"), test::FakeHttpServer::enderecoSemServidor());
    try {
        enviarAverbacaoCTe(false, 10);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Falha na comunicação com "))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(kSenhaSeguradora));
    }

    configuracao.set(QStringLiteral("averbacao/endereco"), QString());
    EXPECT_THROW(enviarAverbacaoCTe(false, 10), Error);
}

// A fault of 5 MB with status 200 that quotes the request, the password as sent, percent-encoded and
// JSON-escaped: a short message without it.
TEST_P(AverbacaoDb, ALongFaultQuotingThePasswordGivesAShortMessageWithoutIt)
{
    QByteArray eco;
    while (eco.size() < 5 * 1024 * 1024)
        eco += " pedido: &lt;senha&gt;" + kSenhaSeguradora.toUtf8() + "&lt;/senha&gt; senha=Seg%232026-atm {\"senha\":\"Seg\\u00232026-atm\"}";
    // With status 200 the fault can only be recognised from the body.
    seguradora.respondeBruto(QByteArray("<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                        "<SOAP-ENV:Body><SOAP-ENV:Fault><faultcode>SOAP-ENV:Client</faultcode><faultstring>Falha ao averbar:")
                                 + eco + "</faultstring></SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>",
                             200);
    try {
        enviarAverbacaoCTe(false, 10);
        FAIL() << "no fault";
    } catch (const FalhaSoap& e) {
        // The expected text shows one full repetition with its tags unescaped and all three
        // spellings replaced by the same mask, followed by the start of the next repetition.
        EXPECT_TRUE(e.message().startsWith(
            QStringLiteral("Falha ao averbar: pedido: <senha>********</senha> senha=******** {\"senha\":\"********\"} pedido:")))
            << qPrintable(e.message());
        EXPECT_LT(e.message().size(), 1000);
        // This is the part after the "#", which all three spellings share, so one search also
        // finds a password of which only the beginning was masked.
        EXPECT_FALSE(e.message().contains(QLatin1String("2026-atm"))) << qPrintable(e.message());
        EXPECT_EQ(e.faultcode(), QStringLiteral("SOAP-ENV:Client"));
    }
}

TEST_P(AverbacaoDb, AnHttpsEndpointsCertificateIsVerified)
{
    test::FakeHttpServer tls(test::FakeHttpServer::Tls::Sim);
    // The setting receives only the server's base address, so a request reaches this route only if
    // the client adds index.soap itself.
    tls.rota("POST", QStringLiteral("/index.soap"), [](const test::PedidoHttp&) {
        test::RespostaHttp r;
        r.corpo = envelopeResposta(kAverbado);
        return r;
    });
    configuracao.set(QStringLiteral("averbacao/endereco"), tls.url());
    // The fake's certificate is not trusted yet, so the call must fail in the TLS handshake. The
    // empty request list on the next line proves that the credentials were not sent.
    EXPECT_THROW(enviarAverbacaoCTe(false, 10), Error);
    EXPECT_TRUE(tls.pedidos().empty());
    // With the fake's own certificate as the CA file, the same call succeeds. That shows the
    // earlier failure came from trust and not from the route or the reply.
    configuracao.set(QStringLiteral("averbacao/arquivo_ca"), tls.arquivoCertificado());
    EXPECT_EQ(int(enviarAverbacaoCTe(false, 10).tipoRetorno), int(TTipoRetorno::trAverbado));
}

// TEST_P cases run only when their suite is instantiated, so the fixture needs this line. The
// reply tests below are plain TEST cases and need no database.
KAVRO_DB_TEST_SUITE(AverbacaoDb);

TEST(Averbacao, RepliesOfEachKind)
{
    // Each call below replaces the whole of r, so no field from an earlier reply can satisfy a
    // later check.
    TXMLAverbacao r = lerRetornoAverbacao(kAverbado);
    EXPECT_EQ(int(r.tipoRetorno), int(TTipoRetorno::trAverbado));
    // The reply is kept unchanged beside the fields read from it.
    EXPECT_EQ(r.XML, kAverbado);
    EXPECT_EQ(QStringList({r.NumDoc, r.SerieDoc, r.FilialDoc, r.CNPJEmissor, r.DataAverbacao, r.HoraAverbacao, r.ProtocoloAverbacao}),
              QStringList({"456", "1", "2", "99888777000166", "2026-12-16", "10:20:30", "0650123456789"}));

    r = lerRetornoAverbacao(QStringLiteral("<R><TESTE><NUMDOC>7</NUMDOC><PROTOCOLO><PROTOCOLONUMERO>T1</PROTOCOLONUMERO></PROTOCOLO>"
                                           "</TESTE></R>"));
    // A test registration has its own type, so a caller can tell it from a real one, although its
    // number and protocol are read in the same way.
    EXPECT_EQ(int(r.tipoRetorno), int(TTipoRetorno::trTeste));
    EXPECT_EQ(r.NumDoc, QStringLiteral("7"));
    EXPECT_EQ(r.ProtocoloAverbacao, QStringLiteral("T1"));

    r = lerRetornoAverbacao(QStringLiteral("<R><ERRO><NUMDOC>8</NUMDOC><ERRODETALHE><CODIGO>910</CODIGO><VALORENVIADO>1</VALORENVIADO>"
                                           "<VALORESPERADO>2</VALORESPERADO><LIMITE>3</LIMITE><DESCCOMPLETA>Valor acima do limite"
                                           "</DESCCOMPLETA></ERRODETALHE></ERRO></R>"));
    EXPECT_EQ(int(r.tipoRetorno), int(TTipoRetorno::trErroAverbacao));
    // NUMDOC comes from ERRO itself, the other five values from the ERRODETALHE inside it.
    EXPECT_EQ(QStringList({r.NumDoc, r.CodigoErro, r.ValorEnviado, r.ValorEsperado, r.Limite, r.DescCompletaErro}),
              QStringList({"8", "910", "1", "2", "3", "Valor acima do limite"}));
    EXPECT_TRUE(r.ProtocoloAverbacao.isEmpty());

    // already registered: the protocol of the error detail
    r = lerRetornoAverbacao(QStringLiteral("<R><ERRO><ERRODETALHE><CODIGO>001</CODIGO><PROTOCOLO><DATA>2026-12-01</DATA><HORA>08:00</HORA>"
                                           "<PROTOCOLONUMERO>P001</PROTOCOLONUMERO></PROTOCOLO></ERRODETALHE></ERRO></R>"));
    EXPECT_EQ(int(r.tipoRetorno), int(TTipoRetorno::trAverbado));
    // Date and time are kept as the text received: "08:00" does not gain seconds.
    EXPECT_EQ(QStringList({r.DataAverbacao, r.HoraAverbacao, r.ProtocoloAverbacao}), QStringList({"2026-12-01", "08:00", "P001"}));

    // detected without regard to case, looked up by the exact name
    r = lerRetornoAverbacao(QStringLiteral("<R><averbado><NUMDOC>9</NUMDOC></averbado></R>"));
    EXPECT_EQ(int(r.tipoRetorno), int(TTipoRetorno::trAverbado));
    // The type says registered while the fields stay empty, so a caller cannot take the type as
    // proof that there is a protocol.
    EXPECT_TRUE(r.NumDoc.isEmpty());

    // an AVERBADO deeper than the root's children: an empty registered result
    r = lerRetornoAverbacao(QStringLiteral("<R><X><AVERBADO><NUMDOC>9</NUMDOC></AVERBADO></X></R>"));
    EXPECT_EQ(int(r.tipoRetorno), int(TTipoRetorno::trAverbado));
    EXPECT_TRUE(r.NumDoc.isEmpty());

    // both tags: the first test wins
    r = lerRetornoAverbacao(QStringLiteral("<R><TESTE/><AVERBADO><NUMDOC>5</NUMDOC></AVERBADO></R>"));
    // The order of the checks decides, not the order in the document: TESTE comes first here, yet
    // AVERBADO wins and its NUMDOC is read.
    EXPECT_EQ(int(r.tipoRetorno), int(TTipoRetorno::trAverbado));
    EXPECT_EQ(r.NumDoc, QStringLiteral("5"));

    // Text that does not parse becomes an error result and not an exception.
    EXPECT_EQ(int(lerRetornoAverbacao(QStringLiteral("not xml")).tipoRetorno), int(TTipoRetorno::trErroAverbacao));
}

} // namespace
