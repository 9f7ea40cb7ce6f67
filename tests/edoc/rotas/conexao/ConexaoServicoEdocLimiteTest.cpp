// The fiscal-document service client against replies past the bound and an echoing error page: each
// ends in the client's error, with a short message that carries none of the company's credentials.
#include "FakeRespostaGrande.h"
#include "ScopedSettings.h"
#include "edoc/rotas/conexao/ConexaoServicoEdoc.h"
#include "platform/core/Exceptions.h"
#include "platform/http/HttpClient.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

edoc::ConexaoServicoEdoc conexao(const FakeRespostaGrande& servidor)
{
    edoc::ParametrosServicoEdoc p;
    const QString url = servidor.url();
    p.host = url.left(url.lastIndexOf(QLatin1Char(':')));
    p.porta = url.mid(url.lastIndexOf(QLatin1Char(':')) + 1);
    p.grupo = QStringLiteral("GRP");
    p.usuario = QStringLiteral("operador");
    p.senha = QStringLiteral("Senha-Da-Empresa-42");
    p.cnpj = QStringLiteral("44555666000199");
    edoc::ConexaoServicoEdoc c;
    c.configura(p);
    c.timeoutMs = 30000;
    return c;
}

TEST(ConexaoServicoEdocLimite, RepliesPastTheBoundAndAnEchoingErrorPageEndInShortErrorsWithoutTheCredentials)
{
    ScopedSettings settings;
    settings.set(QStringLiteral("http/limite_resposta_mb"), 1);
    settings.set(QStringLiteral("http/limite_download_mb"), 2);
    FakeRespostaGrande servidor;
    const edoc::ConexaoServicoEdoc c = conexao(servidor);

    EXPECT_EQ(c.get(QStringLiteral("/fluxo?bytes=1048576")).size(), 1048576);
    EXPECT_EQ(c.baixaArquivo(servidor.url() + QStringLiteral("/fluxo?bytes=1048577")).size(), 1048577);
    for (const QString& caminho : {QStringLiteral("/fluxo?bytes=1048577"), QStringLiteral("/bomba?bytes=1073741824")}) {
        try {
            c.get(caminho);
            ADD_FAILURE() << qPrintable(caminho);
        } catch (const http::HttpError& e) {
            EXPECT_EQ(e.kind(), http::HttpError::Kind::TooLarge) << qPrintable(e.message());
            EXPECT_LT(e.message().size(), 1000);
        }
    }
    // the 5 MB page is within a bound of 8 MB: a reply, answered with a status of error
    settings.set(QStringLiteral("http/limite_resposta_mb"), 8);
    try {
        c.post(QStringLiteral("/eco"), {QStringLiteral("a=1")});
        FAIL() << "no error";
    } catch (const http::HttpError&) {
        FAIL() << "the error page is a reply, not a transport failure";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("HTTP 500: "))) << qPrintable(e.message().left(200));
        EXPECT_LT(e.message().size(), 1000);
        EXPECT_FALSE(e.message().contains(QStringLiteral("Senha-Da-Empresa-42"))) << qPrintable(e.message());
        EXPECT_FALSE(e.message().contains(QStringLiteral("Senha%2DDa"))) << qPrintable(e.message());
    }
}

} // namespace
} // namespace kavro::test
