// The calls of the integrations (checkout, trip monitoring) against replies past the bound and an
// echoing error page: the client's error, and an excerpt of the page without the call's credentials.
#include "FakeRespostaGrande.h"
#include "ScopedSettings.h"
#include "integrations/ChamadaServico.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

TEST(ChamadaServicoLimite, RepliesPastTheBoundStopAndAnErrorPageGivesAMaskedExcerpt)
{
    ScopedSettings settings;
    // One MB is 1,048,576 bytes, so the first path below asks for exactly one byte too many and
    // the second for 1024 times the bound.
    settings.set(QStringLiteral("http/limite_resposta_mb"), 1);
    FakeRespostaGrande servidor;
    for (const QString& caminho : {QStringLiteral("/fluxo?bytes=1048577"), QStringLiteral("/bomba?bytes=1073741824")}) {
        integrations::ChamadaServico c;
        c.metodo = "GET";
        c.url = servidor.url() + caminho;
        try {
            integrations::executaChamada(c);
            // ADD_FAILURE lets the loop go on to the second path; FAIL would leave the test.
            ADD_FAILURE() << qPrintable(caminho);
        } catch (const http::HttpError& e) {
            // The kind separates a reply cut off for its size from other transport errors, and the
            // message must stay short however large the reply was.
            EXPECT_EQ(e.kind(), http::HttpError::Kind::TooLarge) << qPrintable(e.message());
            EXPECT_LT(e.message().size(), 1000);
        }
    }

    // The bound is raised so that the echo page arrives as an ordinary reply and the excerpt can
    // be tested.
    settings.set(QStringLiteral("http/limite_resposta_mb"), 8);
    const struct {
        integrations::CredenciaisServico credenciais;
        QString segredo;
    } casos[] = {
        {{integrations::Autenticacao::Basic, QStringLiteral("integrador"), QStringLiteral("Senha-Do-Servico-9"), {}}, QStringLiteral("Senha-Do-Servico-9")},
        {{integrations::Autenticacao::Bearer, {}, {}, QStringLiteral("eyJ-portador-do-servico")}, QStringLiteral("eyJ-portador-do-servico")},
    };
    for (const auto& caso : casos) {
        integrations::ChamadaServico c;
        c.url = servidor.url() + QStringLiteral("/eco");
        // This secret is in a header and not in the credentials, so masking must cover the headers
        // of the call too.
        c.cabecalhos = {{"Cookie", "sessao=cookie-de-sessao-77"}};
        c.credenciais = caso.credenciais;
        const http::Response r = integrations::executaChamada(c);
        // Status 500 comes back as a response and not as an exception; the excerpt is then built
        // from the call, which holds the secrets to mask, and the response.
        ASSERT_EQ(r.status, 500);
        const QString trecho = integrations::trechoErroChamada(c, r);
        // Without this check an empty excerpt would pass all the searches for secrets below.
        EXPECT_FALSE(trecho.isEmpty());
        EXPECT_LT(trecho.size(), 1000);
        EXPECT_FALSE(trecho.contains(caso.segredo)) << qPrintable(trecho);
        EXPECT_FALSE(trecho.contains(QStringLiteral("cookie-de-sessao-77"))) << qPrintable(trecho);
        EXPECT_FALSE(trecho.contains(QStringLiteral("aW50ZWdyYWRvcjpTZW5oYS1Eby1TZXJ2aWNvLTk"))) << qPrintable(trecho);
    }
}

} // namespace
} // namespace kavro::test
