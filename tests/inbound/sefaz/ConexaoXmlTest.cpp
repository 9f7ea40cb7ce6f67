// The XML-store client set-up: the missing parameters, the address rule and the credentials kept
// out of every log line and error.
#include "inbound/sefaz/ConexaoXml.h"

#include "platform/core/Exceptions.h"
#include "FakeHttpServer.h"

#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::inbound;

namespace {

// Gathers the text and colour of each message handed to the callback, as two lists in step: colour
// n belongs to line n. The callback holds this object's address, so a Log has to stay in place and
// outlive the last call made through it.
struct Log {
    QStringList linhas;
    std::vector<QColor> cores;
    ui::Progress fn()
    {
        return [this](const QString& t, const QColor& c) {
            linhas << t;
            cores.push_back(c);
        };
    }
};

// A full set of parameters for the given host. A test that needs a gap starts from this set and
// blanks single fields, so whatever is then reported comes from those fields alone.
ParametrosConexaoXml completos(const QString& host)
{
    ParametrosConexaoXml p;
    p.host = host;
    // The port is a floating-point value, yet the addresses expected below end in ":8443", with no
    // decimals.
    p.porta = 8443.0;
    p.grupo = QStringLiteral("PLANTAS");
    p.usuario = QStringLiteral("integra");
    p.senha = QStringLiteral("s3gr3d0-xml");
    p.delimitador = QStringLiteral(";");
    p.cnpj = QStringLiteral("11222333000181");
    return p;
}

} // namespace

TEST(ConexaoXml, AddressOfEachHostForm)
{
    struct Caso {
        const char* host;
        const char* esperado;
    } const casos[] = {
        {"xml.planta.local", "https://xml.planta.local:8443"},        // no scheme: TLS
        {"  XML.Planta.Local ", "https://xml.planta.local:8443"},
        {"https://xml.planta.local", "https://xml.planta.local:8443"},
        {"http://legado.planta.local", "http://legado.planta.local:8443"},   // written plain: kept
        {"HTTP://Legado", "http://legado:8443"},
        {"httpxml.interno", "https://httpxml.interno:8443"},   // a host that starts with the letters
        {"https.planta", "https://https.planta:8443"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.host);
        Log log;
        const ConexaoXml x = configurarConexaoXml(completos(QString::fromUtf8(c.host)), log.fn());
        EXPECT_EQ(x.ServerURL, c.esperado);
        EXPECT_EQ(x.delimitador, ";");
        // Exactly one line per set-up. ASSERT stops here on an empty log, before linhas[0] is read
        // out of range.
        ASSERT_EQ(log.linhas.size(), 1);
        EXPECT_EQ(log.linhas[0], QStringLiteral("Conectado no e-Doc (") + c.esperado + "). CNPJ: 11222333000181");
        EXPECT_FALSE(log.linhas[0].contains("s3gr3d0"));
        // The user and password travel in their own request fields and the CNPJ and group as
        // headers, so the URL, which the log line also shows, holds no credentials.
        const http::Request r = x.requisicao("/consulta");
        EXPECT_EQ(r.url, QString::fromUtf8(c.esperado) + "/consulta");
        EXPECT_EQ(r.user, "integra");
        EXPECT_EQ(r.password, "s3gr3d0-xml");
        EXPECT_EQ(r.headers, (QList<http::Header>{{"cnpj", "11222333000181"}, {"grupo", "PLANTAS"}}));
    }
}

TEST(ConexaoXml, EachMissingParameterHasItsLineThenTheCallStops)
{
    Log log;
    ParametrosConexaoXml p = completos("xml.planta.local");
    // An empty QVariant stands for a parameter that was never configured. Host, group, user and
    // CNPJ stay filled, so three lines are due, in the order port, password, delimiter.
    p.porta = QVariant();
    p.senha = QVariant();
    p.delimitador = QVariant();
    try {
        configurarConexaoXml(p, log.fn());
        // FAIL returns from the test, so reaching it cannot be mistaken for the Error caught
        // below.
        FAIL() << "no error";
    } catch (const Error& e) {
        // The closing error has a fixed wording that speaks of the host and gives the CNPJ, even
        // here where the host is filled; what is missing is told by the log lines.
        EXPECT_EQ(e.message(), "Atenção! Host não configurado para CNPJ 11222333000181");
    }
    EXPECT_EQ(log.linhas, (QStringList{"Atenção! Porta não configurada!", "Atenção! Senha não configurada!",
                                       "Atenção! Delimitador não configurado!"}));
    for (const QColor& c : log.cores)
        EXPECT_EQ(c, CorMensagem::Vermelho);

    // Only the CNPJ is filled, which leaves host, port, group, user, password and delimiter: six
    // lines, the host first. The CNPJ gets no line because it is present.
    Log todos;
    ParametrosConexaoXml vazios;
    vazios.cnpj = "1";
    EXPECT_THROW(configurarConexaoXml(vazios, todos.fn()), Error);
    EXPECT_EQ(todos.linhas.size(), 6);
    EXPECT_EQ(todos.linhas.front(), "Atenção! Host não configurado!");
}

// A plain server behind a host whose name starts with "http": the client speaks TLS to it, so the
// credentials never cross in clear (the server reads no request).
TEST(ConexaoXml, AHostNamedHttpSomethingGetsNoCredentialsInClear)
{
    test::FakeHttpServer simples;
    // The route exists so that a request sent in clear would be answered and recorded, and the
    // test would then fail.
    simples.rota("GET", QStringLiteral("/consulta"), [](const test::PedidoHttp&) { return test::RespostaHttp{}; });
    ParametrosConexaoXml p = completos(QStringLiteral("httpxml.localhost"));
    p.porta = double(simples.porta());
    Log log;
    const ConexaoXml x = configurarConexaoXml(p, log.fn());
    EXPECT_TRUE(x.ServerURL.startsWith(QStringLiteral("https://"))) << qPrintable(x.ServerURL);
    http::Request r = x.requisicao(QStringLiteral("/consulta"));
    // Short limits keep the test from hanging if the TLS handshake with a server that speaks plain
    // HTTP is never answered.
    r.connectTimeoutMs = 3000;
    r.timeoutMs = 5000;
    try {
        http::send(r);
        FAIL() << "a plain server answered over TLS";
    } catch (const http::HttpError& e) {
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains(QStringLiteral("s3gr3d0")));
    }
    EXPECT_TRUE(simples.pedidos().empty());
}
