// Each client of an outside service that needs no database rows, through the same bad replies of a
// local server (tests/support/ClienteExternoLimite.h): the fiscal-document service's calls and its
// voiding form, the XML store and the slip service (over TLS). Each call is the client's own, to its
// own path; each ends in that client's own error, short and with none of the call's secrets.
#include "ClienteExternoLimite.h"
#include "ScopedSettings.h"

#include "banking/boletos/U_PlugBoleto.h"
#include "core/U_KAVRO_ConexaoXml.h"
#include "edoc/rotas/conexao/ConexaoServicoEdoc.h"
#include "edoc/rotas/servico/RegrasInutilizacao.h"
#include "xmlimport/OrigemDadosXml.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

// Two rounds of calls go to local servers, one plain and one over TLS, each described by a table
// entry with a label, a call that takes the server's base address, and the secrets its error may
// not show. The same constants configure the clients and fill those lists, so the search is for
// the very values the clients were given. The two connection helpers split the base address into
// host and port, and each call builds its connection anew because the address arrives only as its
// argument. The slip client is instead built once, after its settings are in place, and receives
// full addresses.
const QString kSenhaServico = QStringLiteral("Senha-Da-Empresa-42");
const QString kSenhaXml = QStringLiteral("Senha-Do-Xml-77");
const QString kTokenBoleto = QStringLiteral("TOKEN-SH-SEGREDO-7731");

QString hostDe(const QString& base) { return base.left(base.lastIndexOf(QLatin1Char(':'))); }
QString portaDe(const QString& base) { return base.mid(base.lastIndexOf(QLatin1Char(':')) + 1); }

edoc::ConexaoServicoEdoc conexaoServico(const QString& base)
{
    edoc::ParametrosServicoEdoc p;
    p.host = hostDe(base);
    p.porta = portaDe(base);
    p.grupo = QStringLiteral("GRP");
    p.usuario = QStringLiteral("operador");
    p.senha = kSenhaServico;
    p.cnpj = QStringLiteral("44555666000199");
    edoc::ConexaoServicoEdoc c;
    c.configura(p);
    c.timeoutMs = 30000;
    return c;
}

core::ConexaoXml conexaoXml(const QString& base)
{
    core::ParametrosConexaoXml p;
    p.host = hostDe(base);
    p.porta = portaDe(base);
    p.grupo = QStringLiteral("GRP");
    p.usuario = QStringLiteral("armazem");
    p.senha = kSenhaXml;
    p.delimitador = QStringLiteral("|");
    p.cnpj = QStringLiteral("44555666000199");
    return core::montaConexaoXml(p);
}

TEST(ClientesExternosLimite, EachClientEndsABadReplyInItsOwnShortErrorWithoutItsSecrets)
{
    ScopedSettings settings;
    FakeRespostaGrande servidor;
    // HTTP Basic authentication sends user and password joined by a colon in Base64, so this form
    // would give the password away as surely as the plain one. The user must match the one set in
    // conexaoXml.
    const QString basicXml = QString::fromLatin1(QByteArray("armazem:" + kSenhaXml.toUtf8()).toBase64());
    verificaClientesExternos(
        servidor,
        {
            {"fiscal-document service, a query",
             [](const QString& base) {
                 // The call is wrapped in a lambda so that it runs inside desfechoDe; written as a
                 // plain argument, it would throw before desfechoDe was entered.
                 return desfechoDe([&] {
                     edoc::validaException(conexaoServico(base).get(QStringLiteral("/ManagerAPIWeb/nfe/consulta?chave=1")), QStringLiteral("|"));
                 });
             },
             {kSenhaServico},
             true,
             true},
            {"fiscal-document service, a send",
             [](const QString& base) {
                 return desfechoDe([&] {
                     edoc::validaException(conexaoServico(base).post(QStringLiteral("/ManagerAPIWeb/nfe/envia"), {QStringLiteral("Arquivo=x")}),
                                           QStringLiteral("|"));
                 });
             },
             {kSenhaServico},
             true,
             true},
            {"fiscal-document service, a file download",
             [](const QString& base) { return desfechoDe([&] { conexaoServico(base).baixaArquivo(base + QStringLiteral("/ManagerAPIWeb/nfe/danfe.pdf")); }); },
             {}},   // an address the service gave, fetched without the company's cookie
            {"fiscal-document service, a voiding",
             [](const QString& base) {
                 // The voiding has its own parameter type and takes the CNPJ as a separate
                 // argument, so it cannot reuse conexaoServico; the password is still the same
                 // constant, which keeps its secret list valid.
                 edoc::ParametrosServicoInutilizacao p;
                 p.host = hostDe(base);
                 p.porta = portaDe(base);
                 p.grupo = QStringLiteral("GRP");
                 p.usuario = QStringLiteral("operador");
                 p.senha = kSenhaServico;
                 return desfechoDe([&] {
                     edoc::validaRetornoInutilizacao(edoc::enviaInutilizacaoServico(
                         p, QStringLiteral("44555666000199"), QStringLiteral("/ManagerAPIWeb/nfe/inutiliza"), {{QStringLiteral("Ano"), QStringLiteral("26")}}));
                 });
             },
             {kSenhaServico},
             true,
             true},
            {"XML store",
             [](const QString& base) {
                 const core::ConexaoXml c = conexaoXml(base);
                 return desfechoDe([&] {
                     xmlimport::validaRetornoServicoXml(c.obtem(c.ServerURL + QStringLiteral("/ManagerAPIWeb/xml?chave=1")), QStringLiteral("|"), {});
                 });
             },
             {kSenhaXml, basicXml},
             true,
             true},
        });

    FakeRespostaGrande servicoTls(FakeHttpServer::Tls::Sim);
    settings.set(QString::fromLatin1(banking::boletos::kPlugBoletoToken), kTokenBoleto);
    // Names the TLS server's own certificate file as the authority file for the slip client; it
    // belongs to this server object, so it is set only once servicoTls exists.
    settings.set(QString::fromLatin1(banking::boletos::kPlugBoletoArquivoCa), servicoTls.arquivoCertificado());
    const banking::boletos::TClienteHttpPlugBoleto boletos(QStringLiteral("99888777000166"));
    verificaClientesExternos(
        servicoTls,
        {
            {"slip service, a query",
             [&boletos](const QString& base) { return desfechoDe([&] { boletos.Get(base + QStringLiteral("/api/v1/boletos?idintegracao=PB-1")); }); },
             {kTokenBoleto}},
            {"slip service, a registration",
             [&boletos](const QString& base) {
                 // The client is captured by reference, which holds because it is a local of the
                 // test and the calls are run before the test returns.
                 return desfechoDe([&] { boletos.Post(base + QStringLiteral("/api/v1/boletos/lote"), QStringLiteral("[{\"x\":1}]")); });
             },
             {kTokenBoleto}},
        });
}

} // namespace
} // namespace kavro::test
