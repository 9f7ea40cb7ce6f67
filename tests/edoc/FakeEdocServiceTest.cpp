// The fiscal-document service's fake: the synchronisation request answers the scripted texts in order
// and keeps the cookie and the form the client sent.
#include "FakeEdocService.h"
#include "platform/http/HttpClient.h"

#include <gtest/gtest.h>

using namespace kavro;

namespace {

http::Response envia(const test::FakeEdocService& s, const QByteArray& cookie)
{
    http::Request req;
    req.method = "POST";
    req.url = s.url() + QStringLiteral("/ManagerAPIWeb/nfe/envia");
    req.http10 = true;
    req.headers = {{"Cookie", cookie}, {"Content-Type", "application/x-www-form-urlencoded"}};
    req.body = http::formUrlEncoded({{QStringLiteral("arquivo"), QStringLiteral("Documento=dfe")}});
    req.timeoutMs = 10000;
    return http::send(req);
}

TEST(FakeEdocService, AnswersTheScriptedRepliesAndRecordsTheCookie)
{
    test::FakeEdocService servico;
    const QString respostas[] = {
        test::FakeEdocService::resposta(QStringLiteral("138"), QStringLiteral("Documentos localizados")),
        test::FakeEdocService::resposta(QStringLiteral("137"), QStringLiteral("Nenhum documento"), QStringLiteral(";")),
        test::FakeEdocService::respostaFalhaAutenticacao(QStringLiteral("Usuário ou senha inválidos")),
    };
    for (const QString& r : respostas)
        servico.respondeEnvia(r);
    const QByteArray cookie = "ManagerAPIWeb=cnpj=44555666000199&grupo=G1&usuario=fiscal&senha=s;";
    for (const QString& r : respostas)
        EXPECT_EQ(QString::fromUtf8(envia(servico, cookie).body), r);
    EXPECT_TRUE(envia(servico, cookie).body.isEmpty()) << "nothing more scripted";
    EXPECT_EQ(respostas[0], QStringLiteral("138|Documentos localizados|"));
    EXPECT_EQ(respostas[2], QStringLiteral("EXCEPTION,EspdAPIWebAuthenticationException,Usuário ou senha inválidos"));

    const auto envios = servico.envios();
    ASSERT_EQ(envios.size(), 4u);
    EXPECT_EQ(envios[0].cookie, QString::fromUtf8(cookie));
    EXPECT_EQ(envios[0].formulario.value(QStringLiteral("arquivo")), QStringLiteral("Documento=dfe"));
}

TEST(FakeEdocService, ServesTheXmlOfAKey)
{
    test::FakeEdocService servico;
    servico.respondeXml(QStringLiteral("3524"), QStringLiteral("<nfeProc/>"));
    http::Request req;
    req.url = servico.url() + QStringLiteral("/ManagerAPIWeb/nfe/xml?ChaveNota=3524&encode=true&grupo=G1&cnpj=1");
    EXPECT_EQ(http::send(req).body, QByteArray("<nfeProc/>"));
    EXPECT_EQ(servico.pedidos().back().consulta.value(QStringLiteral("grupo")), QStringLiteral("G1"));
}

} // namespace
