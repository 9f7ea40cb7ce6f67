// The fiscal-document service's fake: the synchronisation request answers the scripted texts in order
// and keeps the cookie and the form the client sent; as the simulator's face, the status text, the
// configuration replies, the mode changes and the authentication exception.
#include "EdocTestSupport.h"
#include "FakeEdocService.h"
#include "edoc/simulator/SimuladorSefaz.h"
#include "platform/http/HttpClient.h"

#include <gtest/gtest.h>

using namespace kavro;

namespace {

// Drives the fake service over real HTTP requests and compares the bodies it returns and the
// requests it records. One helper posts a form to the send address, the other fetches a path with
// a cookie; the tests first script or configure the fake, then call it and inspect the reply. The
// first group covers scripted replies and the record of requests, the second the status, mode and
// credential behaviour. Each test builds its own fake, so no modes, scripts or credentials carry
// over between them.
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
    // The second reply is built with a semicolon, so the loop below also shows that a scripted
    // text comes back unchanged whatever its delimiter.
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
    // A fourth request finds the script used up and gets an empty body, yet it is still recorded,
    // which is why four sends are expected below.
    EXPECT_TRUE(envia(servico, cookie).body.isEmpty()) << "nothing more scripted";
    EXPECT_EQ(respostas[0], QStringLiteral("138|Documentos localizados|"));
    EXPECT_EQ(respostas[2], QStringLiteral("EXCEPTION,EspdAPIWebAuthenticationException,Usuário ou senha inválidos"));

    const auto envios = servico.envios();
    // Fatal on purpose: the lines below index the first element.
    ASSERT_EQ(envios.size(), 4u);
    EXPECT_EQ(envios[0].cookie, QString::fromUtf8(cookie));
    // The form value itself contains an equals sign, so this also checks that encoding and
    // decoding don't split it into a second pair.
    EXPECT_EQ(envios[0].formulario.value(QStringLiteral("arquivo")), QStringLiteral("Documento=dfe"));
}

TEST(FakeEdocService, ServesTheXmlOfAKey)
{
    test::FakeEdocService servico;
    servico.respondeXml(QStringLiteral("3524"), QStringLiteral("<nfeProc/>"));
    http::Request req;
    // The key registered above is found through the ChaveNota parameter of the query, and the
    // other parameters remain readable in the recorded request.
    req.url = servico.url() + QStringLiteral("/ManagerAPIWeb/nfe/xml?ChaveNota=3524&encode=true&grupo=G1&cnpj=1");
    EXPECT_EQ(http::send(req).body, QByteArray("<nfeProc/>"));
    EXPECT_EQ(servico.pedidos().back().consulta.value(QStringLiteral("grupo")), QStringLiteral("G1"));
}

} // namespace

namespace {

QString pede(const test::FakeEdocService& s, const QString& caminho, const QByteArray& cookie)
{
    http::Request req;
    req.url = s.url() + caminho;
    req.headers = {{"Cookie", cookie}};
    req.timeoutMs = 10000;
    return QString::fromUtf8(http::send(req).body);
}

// These four values are the same ones the authentication test configures as valid, so there this
// cookie is the accepted one.
const QByteArray kCookie = "ManagerAPIWeb=cnpj=44555666000199&grupo=G1&usuario=fiscal&senha=s3nha;";

TEST(FakeEdocServiceFace, StatusTextFromTheSimulator)
{
    edoc::simulador::RegistroSefaz registro;
    test::FakeEdocService servico;
    test::ligaAoSimulador(servico, registro);
    // The status is set after the fake was linked to the register and must still show up, so the
    // link has to read the register at request time instead of keeping a copy.
    registro.defineStatus(edoc::moSVCAN, QStringLiteral("108"), QStringLiteral("Servico Paralisado Momentaneamente"));
    for (const char* tipo : {"nfe", "nfce"}) {
        const QString texto = pede(servico, QStringLiteral("/ManagerAPIWeb/%1/status").arg(QLatin1String(tipo)), kCookie);
        SCOPED_TRACE(texto.toStdString());
        // indexOf gives -1 for a missing label, so a first position of at least 0 followed by a
        // strictly rising chain proves that all five labels are present as well as ordered. The
        // search is case-sensitive: "NORMAL=" can't match the mode value "Normal".
        const qsizetype a = texto.indexOf(QLatin1String("AMBIENTE=")), m = texto.indexOf(QLatin1String("MODOATUAL=")),
                        sc = texto.indexOf(QLatin1String("SCAN=")), n = texto.indexOf(QLatin1String("NORMAL=")),
                        e = texto.indexOf(QStringLiteral("[Estatística]"));
        EXPECT_TRUE(a >= 0 && a < m && m < sc && sc < n && n < e) << "in this order";
        // "SCAN=" has five characters, so the situation starts at sc + 5, and the four read there
        // are the three-digit code and its delimiter. "NORMAL=" has seven, hence n + 7 below.
        EXPECT_EQ(texto.mid(sc + 5, 4), "108|") << "four characters before the situation";
        EXPECT_EQ(texto.mid(n + 7, 4), "107|");
        EXPECT_TRUE(texto.contains(QStringLiteral("MODOATUAL=Normal")));
        EXPECT_FALSE(texto.contains(QStringLiteral("CERTIFICADO VENCIDO EM")));
    }
    // The expiry date lies in the past, so the notice absent from the loop above must now appear,
    // with the day first: 1 March 2020 reads 01/03/2020.
    registro.defineVencimentoCertificado(QStringLiteral("44555666000199"), QDate(2020, 3, 1));
    EXPECT_TRUE(pede(servico, QStringLiteral("/ManagerAPIWeb/nfe/status"), kCookie).contains(QStringLiteral("CERTIFICADO VENCIDO EM 01/03/2020")));
}

TEST(FakeEdocServiceFace, ConfigurationRepliesAndModeChanges)
{
    test::FakeEdocService servico;
    servico.defineNumeroAutomatico(QStringLiteral("nfce"), QStringLiteral("1"));
    // Finds the line that begins with the name plus an equals sign and returns the rest;
    // "NumeroAutomatico=1" is cut after 17 characters and gives "1". Including the sign keeps a
    // longer name with the same beginning from matching. An absent name gives an empty string,
    // which differs from both "0" and "1".
    const auto valor = [](const QString& resposta, const QString& nome) {
        for (const QString& l : resposta.split(QStringLiteral("\r\n")))
            if (l.startsWith(nome + QLatin1Char('=')))
                return l.mid(nome.size() + 1);
        return QString();
    };
    // Only nfce was switched on, so the other three types prove that the setting is kept per
    // document type and reads "0" by default.
    const struct {
        const char* tipo;
        const char* numeroAutomatico;
    } casos[] = {{"nfe", "0"}, {"nfce", "1"}, {"mdfe", "0"}, {"cte", "0"}};
    for (const auto& c : casos)
        EXPECT_EQ(valor(pede(servico, QStringLiteral("/ManagerAPIWeb/%1/modo?GetConfig=1").arg(QLatin1String(c.tipo)), kCookie),
                        QStringLiteral("NumeroAutomatico")),
                  QLatin1String(c.numeroAutomatico))
            << c.tipo;

    const QString troca = pede(servico, QStringLiteral("/ManagerAPIWeb/nfe/modo?Modo=FSDA"), kCookie);
    // Field 1 is the second one, counted from zero, split by whatever delimiter the fake currently
    // uses.
    EXPECT_EQ(troca.section(servico.delimitador(), 1).trimmed(), QStringLiteral("Modo de emissão alterado para FSDA"));
    EXPECT_TRUE(pede(servico, QStringLiteral("/ManagerAPIWeb/nfe/status"), kCookie).contains(QStringLiteral("MODOATUAL=FSDA")));
    // The parameter name is in lower case here and the value is a number, where the call above
    // used "Modo" and a name; both spellings must change the mode.
    pede(servico, QStringLiteral("/ManagerAPIWeb/nfce/modo?modo=10"), kCookie);
    EXPECT_EQ(servico.modo(QStringLiteral("nfce")), "10");
    servico.defineModo(QStringLiteral("cte"), QStringLiteral("FSDA"));
    // The configuration is asked for in lower case and without a value, and the reply is
    // upper-cased so that the check doesn't depend on how the field name is written.
    EXPECT_TRUE(pede(servico, QStringLiteral("/ManagerAPIWeb/cte/modo?getconfig"), kCookie).toUpper().contains(QStringLiteral("MODOOPERACAO=FSDA")));
}

TEST(FakeEdocServiceFace, AWrongCookieGetsTheAuthenticationException)
{
    test::FakeEdocService servico;
    servico.defineDelimitador(QStringLiteral(";"));
    servico.defineCredenciais(QStringLiteral("44555666000199"), QStringLiteral("G1"), QStringLiteral("fiscal"), QStringLiteral("s3nha"));
    EXPECT_TRUE(pede(servico, QStringLiteral("/ManagerAPIWeb/nfe/status"), kCookie).contains(QStringLiteral("AMBIENTE=")));
    // The first cookie differs from the valid one only in the password, the second is empty; both
    // must be refused in the same way.
    for (const QByteArray& cookie : {QByteArray("ManagerAPIWeb=cnpj=44555666000199&grupo=G1&usuario=fiscal&senha=errada;"), QByteArray()}) {
        const QString resposta = pede(servico, QStringLiteral("/ManagerAPIWeb/nfe/status"), cookie);
        EXPECT_TRUE(resposta.startsWith(QStringLiteral("EXCEPTION;EspdAPIWebAuthenticationException;"))) << resposta.toStdString();
        // A refusal must not reveal the configured password.
        EXPECT_FALSE(resposta.contains(QStringLiteral("s3nha")));
    }
    // The delimiter goes between fields only: three fields give two semicolons, and the final one
    // is there because the last field is empty.
    EXPECT_EQ(servico.linha({QStringLiteral("135"), QStringLiteral("chave"), QString()}), "135;chave;");
}

} // namespace
