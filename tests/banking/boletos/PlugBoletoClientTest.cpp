// The client of the slip-registration service against its TLS fake on 127.0.0.1: the endpoints by
// environment, the headers of every request, the trusted certificate (and another one refused), an
// http base address refused before any request, status errors with their status and body, the body
// in Windows-1252, the readers of the replies, and the token kept out of every error text.
#include "FakePlugBoleto.h"
#include "ScopedSettings.h"
#include "ServidorMudo.h"
#include "TemposObservados.h"

#include "banking/boletos/U_PlugBoleto.h"
#include "platform/db/Field.h"
#include "platform/db/MemDataset.h"

#include <gtest/gtest.h>

namespace kavro::banking::boletos::testes {
namespace {

using test::FakePlugBoleto;

// Fills the caller's dataset and returns that same object, so the caller has to keep it alive. An
// empty tax id list leaves the CNPJ column out, and a null `homologada` leaves its column out,
// which is how the tests get a row without them.
db::MemDataset& tituloClientePlugBoleto(db::MemDataset& d, const QVariantList& cnpjs, const QString& homologada = QString())
{
    d.addField(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), db::FieldType::Float);
    if (!cnpjs.isEmpty())
        d.addField(QStringLiteral("CNPJ"), db::FieldType::String);
    if (!homologada.isNull())
        d.addField(QStringLiteral("conta_homologada"), db::FieldType::String);
    d.open();
    // Without tax ids there is still one row, of key 8101; two tax ids give rows 8101 and 8102.
    for (int i = 0; i < std::max<qsizetype>(1, cnpjs.size()); ++i) {
        QVariantList v{8101 + i};
        if (!cnpjs.isEmpty())
            v << cnpjs.at(i);
        if (!homologada.isNull())
            v << homologada;
        d.appendRecord(v);
    }
    // Appending moves through the rows, so the cursor is put back; a test that wants the second
    // row calls next() itself.
    d.first();
    return d;
}

// A mistyped time-out is the default of 30 s, never "no time-out": against a server that never answers the
// call ends with the time-out error (the observer shortens the wait a hundredfold).
TEST(PlugBoletoClient, AMistypedTimeOutIsTheDefaultAndTheCallEnds)
{
    test::ScopedSettings s;
    test::ServidorMudo mudo;
    test::TemposObservados tempos;
    // Not a number, zero, a negative, a number in exponent form and no text: each has to end in
    // the same default.
    for (const char* valor : {"abc", "0", "-1", "1e10", ""}) {
        SCOPED_TRACE(valor);
        s.set(kPlugBoletoTempoLimite, QString::fromLatin1(valor));
        // Cleared for each value, so that the count of one below speaks of this call alone.
        tempos.limpa();
        try {
            // The address is asked for as https because the client refuses another scheme before
            // it would wait at all.
            TClienteHttpPlugBoleto(QStringLiteral("44555666000199")).Get(mudo.url(QStringLiteral("https")) + "/api/v1/boletos");
            ADD_FAILURE() << "a server that never answers";
        } catch (const http::HttpError& e) {
            EXPECT_EQ(e.kind(), http::HttpError::Kind::Timeout) << qPrintable(e.message());
        }
        // ASSERT rather than EXPECT, since the next line reads the first entry.
        ASSERT_EQ(tempos.vistos().size(), 1u);
        EXPECT_EQ(tempos.vistos()[0].totalMs, kPlugBoletoTempoLimitePadraoMs);
        // Pins the constant itself; the comparison above would still pass if the default were
        // changed.
        EXPECT_EQ(kPlugBoletoTempoLimitePadraoMs, 30000);
    }
}

// Each address is a base from the settings plus a fixed path, and the environment text decides
// which base is taken.
TEST(PlugBoletoClient, TheEndpointsFollowTheEnvironment)
{
    test::ScopedSettings s;
    s.set(kPlugBoletoApiProducao, "https://api.prod.test");
    // This base ends in a slash and the production one does not; the expected addresses have a
    // single slash after the host in both cases, so the join has to cope with either form.
    s.set(kPlugBoletoApiHomologacao, "https://api.homol.test/");
    s.set(kPlugBoletoImpressaoProducao, "https://imp.prod.test");
    s.set(kPlugBoletoImpressaoHomologacao, "https://imp.homol.test");
    // A getter is held as a member function pointer, so one loop can call them all; `getter` is
    // only the name shown when a row fails.
    struct Caso {
        const char* getter;
        QString (TServicosPlugBoleto::*f)() const;
        const char* producao;
        const char* homologacao;
    };
    // Addresses are written out in full rather than joined from the bases, so that a slip in the
    // joining cannot repeat itself in the expectation.
    const std::vector<Caso> casos{
        {"IncluiServicoBoleto", &TServicosPlugBoleto::IncluiServicoBoleto, "https://api.prod.test/api/v1/boletos/lote",
         "https://api.homol.test/api/v1/boletos/lote"},
        {"ConsultaBoleto", &TServicosPlugBoleto::ConsultaBoleto, "https://api.prod.test/api/v1/boletos",
         "https://api.homol.test/api/v1/boletos"},
        {"DescartaServicoBoleto", &TServicosPlugBoleto::DescartaServicoBoleto, "https://api.prod.test/api/v1/boletos/descarta/lote",
         "https://api.homol.test/api/v1/boletos/descarta/lote"},
        {"SolicitandoPDF", &TServicosPlugBoleto::SolicitandoPDF, "https://api.prod.test/api/v1/boletos/impressao/lote",
         "https://api.homol.test/api/v1/boletos/impressao/lote"},
        {"ProtocoloPDF", &TServicosPlugBoleto::ProtocoloPDF, "https://imp.prod.test/api/v1/boletos/impressao/lote/",
         "https://imp.homol.test/api/v1/boletos/impressao/lote/"},
        {"GeraArquivoRemessa", &TServicosPlugBoleto::GeraArquivoRemessa, "https://api.homol.test/api/v1/remessas/lote",
         "https://api.homol.test/api/v1/remessas/lote"},
        {"GeraArquivoRemessaAlteracao", &TServicosPlugBoleto::GeraArquivoRemessaAlteracao,
         "https://api.homol.test/api/v1/boletos/altera/lote", "https://api.homol.test/api/v1/boletos/altera/lote"},
        {"GeraArquivoRemessaBaixa", &TServicosPlugBoleto::GeraArquivoRemessaBaixa, "https://api.homol.test/api/v1/boletos/baixa/lote",
         "https://api.homol.test/api/v1/boletos/baixa/lote"},
        {"ConsultaRemessaAlteracao", &TServicosPlugBoleto::ConsultaRemessaAlteracao,
         "https://api.homol.test/api/v1/boletos/altera/lote/", "https://api.homol.test/api/v1/boletos/altera/lote/"},
        {"ConsultaRemessaBaixa", &TServicosPlugBoleto::ConsultaRemessaBaixa, "https://api.homol.test/api/v1/boletos/baixa/lote/",
         "https://api.homol.test/api/v1/boletos/baixa/lote/"},
        {"IncluiContaCorrente", &TServicosPlugBoleto::IncluiContaCorrente, "https://api.homol.test/api/v1/cedentes/contas",
         "https://api.homol.test/api/v1/cedentes/contas"},
        {"AlteraContaCorrente", &TServicosPlugBoleto::AlteraContaCorrente, "https://api.homol.test/api/v1/cedentes/contas/",
         "https://api.homol.test/api/v1/cedentes/contas/"},
        {"IncluiConvenioConta", &TServicosPlugBoleto::IncluiConvenioConta, "https://api.homol.test/api/v1/cedentes/contas/convenios",
         "https://api.homol.test/api/v1/cedentes/contas/convenios"},
        {"AlteraConvenioConta", &TServicosPlugBoleto::AlteraConvenioConta, "https://imp.homol.test/api/v1/cedentes/contas/convenios/",
         "https://imp.homol.test/api/v1/cedentes/contas/convenios/"},
        {"UploadArquivoRetornoRemessa", &TServicosPlugBoleto::UploadArquivoRetornoRemessa, "https://api.homol.test/api/v1/retornos",
         "https://api.homol.test/api/v1/retornos"},
        {"ConsultaArquivoRetornoRemessa", &TServicosPlugBoleto::ConsultaArquivoRetornoRemessa,
         "https://api.homol.test/api/v1/retornos/", "https://api.homol.test/api/v1/retornos/"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.getter);
        // A fresh object for each row, so the environment set for one getter does not reach the
        // next.
        TServicosPlugBoleto servicos;
        servicos.SetProducao(QStringLiteral("1"));
        EXPECT_EQ((servicos.*c.f)(), QLatin1String(c.producao));
        // Only the exact text "1" selects production. "0", an empty text, "2" and even " 1" with a
        // leading space fall to homologation.
        for (const char* outro : {"0", "", "2", " 1"}) {
            servicos.SetProducao(QLatin1String(outro));
            EXPECT_EQ((servicos.*c.f)(), QLatin1String(c.homologacao)) << outro;
        }
    }
}

// A column holding "1" makes the environment "1", and a dataset without the column gives "0", so a
// missing column does not lead to production.
TEST(PlugBoletoClient, TheEnvironmentComesFromTheAccountsHomologationColumn)
{
    TServicosPlugBoleto servicos;
    db::MemDataset homologada;
    definirAmbientePlugBoleto(tituloClientePlugBoleto(homologada, {}, QStringLiteral("1")), servicos);
    EXPECT_EQ(servicos.Producao(), QStringLiteral("1"));
    db::MemDataset sem;
    definirAmbientePlugBoleto(tituloClientePlugBoleto(sem, {}), servicos);
    EXPECT_EQ(servicos.Producao(), QStringLiteral("0"));
}

TEST(PlugBoletoClient, AnHttpBaseAddressIsRefusedBeforeAnyRequestNamingItsSetting)
{
    FakePlugBoleto fake;
    test::ScopedSettings s;
    fake.configura(s);
    // Only the scheme changes; host and port stay those of the fake, so a request that was sent
    // after all would reach a listening server.
    s.set(kPlugBoletoApiHomologacao, QString(fake.url()).replace(QLatin1String("https://"), QLatin1String("http://")));
    TServicosPlugBoleto servicos;
    try {
        // The error comes from asking for the address, before a client exists.
        servicos.IncluiServicoBoleto();
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        // The setting's name in the message is what tells the user which address to correct.
        EXPECT_TRUE(e.message().contains(QLatin1String(kPlugBoletoApiHomologacao))) << e.message().toStdString();
    }
    s.set(kPlugBoletoApiHomologacao, QString());
    EXPECT_THROW(servicos.ConsultaBoleto(), Error);
    // the client itself sends nothing but https
    TClienteHttpPlugBoleto cliente(QStringLiteral("1"));
    EXPECT_THROW(cliente.Get(QString(fake.url()).replace(QLatin1String("https"), QLatin1String("http"))), Error);
    // Checked last, so it covers the address getters and the direct call of the client together.
    EXPECT_TRUE(fake.pedidos().empty());
}

TEST(PlugBoletoClient, EveryRequestCarriesTheJsonTypeTheTokenAndTheAssignorsTaxId)
{
    FakePlugBoleto fake;
    test::ScopedSettings s;
    fake.configura(s);
    TServicosPlugBoleto servicos;
    db::MemDataset dois;
    tituloClientePlugBoleto(dois, {QStringLiteral("11111111000111"), QStringLiteral("22222222000122")});
    // The client takes the tax id of the current row, not of the first; with the cursor on the
    // second row the header has to be 22222222000122.
    dois.next();
    const auto cliente = criarClienteHttpPlugBoleto(dois);
    cliente->Get(servicos.ConsultaBoleto() + QStringLiteral("?IdIntegracao=X"));
    cliente->Post(servicos.SolicitandoPDF(), QStringLiteral("{}"));
    db::MemDataset semCnpj;
    // Without a CNPJ column the client is still made and sends the default tax id.
    criarClienteHttpPlugBoleto(tituloClientePlugBoleto(semCnpj, {}))->Get(servicos.ConsultaBoleto());
    const auto pedidos = fake.pedidos();
    // The requests are indexed below in the order of the calls: the GET, the POST, then the GET of
    // the client without a tax id.
    ASSERT_EQ(pedidos.size(), 3u);
    // The JSON content type is expected on the two GETs as well, though they have no body.
    for (const auto& p : pedidos) {
        EXPECT_EQ(p.cabecalho("Content-Type"), "application/json") << p.metodo.toStdString();
        EXPECT_EQ(p.cabecalho("token-sh"), FakePlugBoleto::kToken);
    }
    EXPECT_EQ(pedidos[0].metodo, "GET");
    EXPECT_EQ(pedidos[0].cabecalho("cnpj-cedente"), "22222222000122");
    EXPECT_EQ(pedidos[1].cabecalho("cnpj-cedente"), "22222222000122");
    EXPECT_EQ(pedidos[2].cabecalho("cnpj-cedente"), FakePlugBoleto::kCnpjPadrao);
}

// Two fakes run so that there is a second certificate to trust; only the first one is called.
TEST(PlugBoletoClient, OnlyTheTrustedCertificateIsAccepted)
{
    FakePlugBoleto fake;
    FakePlugBoleto outro;
    test::ScopedSettings s;
    fake.configura(s);
    TServicosPlugBoleto servicos;
    TClienteHttpPlugBoleto cliente(QStringLiteral("1"));
    // A call that succeeds comes first, to show that the later refusal is due to the changed
    // certificate and not to the set-up.
    EXPECT_EQ(cliente.Get(servicos.ConsultaBoleto()).status, 200);
    // the trusted authority is another server's: the handshake is refused
    s.set(kPlugBoletoArquivoCa, outro.arquivoCertificado());
    try {
        // The client is the one that has just succeeded, so the certificate setting has to be read
        // for each request and not kept from its construction.
        cliente.Get(servicos.ConsultaBoleto());
        ADD_FAILURE() << "no error";
    } catch (const http::HttpError& e) {
        EXPECT_EQ(e.kind(), http::HttpError::Kind::Tls) << e.message().toStdString();
    }
    // Still one request: the refused handshake ended before any HTTP was sent.
    EXPECT_EQ(fake.pedidos().size(), 1u);
}

TEST(PlugBoletoClient, AStatusOf400OrMoreCarriesTheStatusAndTheBodyButNeverTheToken)
{
    FakePlugBoleto fake;
    test::ScopedSettings s;
    fake.configura(s);
    // The fake echoes the received token in its reply, the one way it could come back into an
    // error text through the body.
    fake.impressao = [](const test::PedidoHttp& p) {
        return FakePlugBoleto::json("recusado: token " + p.cabecalho("token-sh") + " sem acesso", 403);
    };
    TServicosPlugBoleto servicos;
    TClienteHttpPlugBoleto cliente(QStringLiteral("1"));
    try {
        cliente.Post(servicos.SolicitandoPDF(), QStringLiteral("{}"));
        ADD_FAILURE() << "no error";
    } catch (const ErroStatusPlugBoleto& e) {
        EXPECT_EQ(e.status(), 403);
        // The start of the body has to survive, so the token is taken out of the text rather than
        // the whole body dropped.
        EXPECT_TRUE(e.corpo().startsWith(QLatin1String("recusado: token ")));
        EXPECT_TRUE(e.message().contains(QLatin1String("403")));
        EXPECT_FALSE(e.message().contains(QLatin1String(FakePlugBoleto::kToken)));
        EXPECT_FALSE(e.corpo().contains(QLatin1String(FakePlugBoleto::kToken)));
    }
    // a service that is not there: the HTTP layer's error as it is
    s.set(kPlugBoletoApiHomologacao, QString(test::FakeHttpServer::enderecoSemServidor()).replace(QLatin1String("http:"), QLatin1String("https:")));
    EXPECT_THROW(cliente.Get(servicos.ConsultaBoleto()), http::HttpError);
}

TEST(PlugBoletoClient, BodiesGoInWindows1252WithTheOtherCharactersEscaped)
{
    FakePlugBoleto fake;
    test::ScopedSettings s;
    fake.configura(s);
    TServicosPlugBoleto servicos;
    // The source text is read as UTF-8, so the four characters arrive whole before the client
    // encodes them.
    TClienteHttpPlugBoleto(QStringLiteral("1")).Post(servicos.SolicitandoPDF(), QString::fromUtf8(R"(["é € ő 😀"])"));
    const auto pedidos = fake.pedidos();
    ASSERT_EQ(pedidos.size(), 1u);
    // "é" and "€" exist in Windows-1252 and go as the single bytes E9 and 80. "ő" does not and
    // becomes its JSON escape, and the emoji, beyond U+FFFF, becomes the two escapes of its
    // surrogate pair.
    EXPECT_EQ(pedidos[0].corpo, QByteArray("[\"\xE9 \x80 \\u0151 \\ud83d\\ude00\"]"));
}

// The readers take the outcome from which list of `_dados` holds an entry: `_sucesso` gives
// SUCESSO and `_falha` gives ERRO. The readers of ids accept a null pointer and answer with an
// empty text, while replies of another shape raise.
TEST(PlugBoletoClient, TheReadersOnSmallReplies)
{
    const JsonPlugBoleto sucesso = lerJsonPlugBoleto(QStringLiteral(R"({"_dados":{"_sucesso":[{"idintegracao":"PB-7"}],"_falha":[]}})"));
    EXPECT_EQ(statusInclusao(sucesso), QStringLiteral("SUCESSO"));
    EXPECT_EQ(idIntegracaoSucesso(&sucesso), QStringLiteral("PB-7"));
    EXPECT_EQ(idIntegracaoSucesso(nullptr), QString());
    // A refused slip keeps its id one level deeper than an accepted one, in a `_dados` of the
    // entry itself.
    const QString textoFalha = QStringLiteral(
        R"({"_dados":{"_sucesso":[],"_falha":[{"_dados":{"idintegracao":"PB-3"},"_erro":{"erros":{"SacadoNome":"n\u00e3o informado"}}}]}})");
    const JsonPlugBoleto falha = lerJsonPlugBoleto(textoFalha);
    EXPECT_EQ(statusInclusao(falha), QStringLiteral("ERRO"));
    EXPECT_EQ(idIntegracaoFalha(&falha), QStringLiteral("PB-3"));
    EXPECT_EQ(idIntegracaoFalha(nullptr), QString());
    EXPECT_EQ(errosInclusao(textoFalha), QStringLiteral(R"("SacadoNome":"não informado")"));
    EXPECT_EQ(protocoloRespostaPDF(QStringLiteral(R"({"_dados":{"protocolo":"P-9"}})")), QStringLiteral("P-9"));
    try {
        // A reply without `_dados` has no protocol to return; the whole message is compared
        // because it is text for the user.
        protocoloRespostaPDF(QStringLiteral(R"({"_status":"erro"})"));
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Atenção boleto não processado! Objeto _dados não encontrado"));
    }
    // Three ways to be malformed: a page instead of JSON, `_dados` without its lists, and a list
    // that is a text. Each raises instead of passing for an outcome.
    EXPECT_THROW(lerJsonPlugBoleto(QStringLiteral("<html>erro</html>")), Error);
    EXPECT_THROW(statusInclusao(lerJsonPlugBoleto(QStringLiteral(R"({"_dados":{}})"))), Error);
    EXPECT_THROW(statusInclusao(lerJsonPlugBoleto(QStringLiteral(R"({"_dados":{"_sucesso":"x"}})"))), Error);
    // The empty situation counts as printable too, like the four named ones.
    for (const char* situacao : {"FALHA", "SALVO", "REJEITADO", "EMITIDO", ""})
        EXPECT_TRUE(situacaoPermiteImpressao(QLatin1String(situacao))) << situacao;
}

} // namespace
} // namespace kavro::banking::boletos::testes
