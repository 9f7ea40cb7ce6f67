// The bound of every outside reply and the short, masked message of an error reply, against a local
// server whose large replies are streamed, never held.
#include "FakeHttpServer.h"
#include "FakeRespostaGrande.h"
#include "FormasEco.h"
#include "ScopedSettings.h"
#include "platform/http/HttpClient.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QUrl>
#include <chrono>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kavro {
namespace {

constexpr qint64 kMb = 1024 * 1024;

// Runs the call and gives the client's error (an empty message and kind Other when it answered).
struct Desfecho {
    bool respondeu = false;
    qint64 bytes = 0;
    http::HttpError::Kind tipo = http::HttpError::Kind::Other;
    QString mensagem;
};

Desfecho chama(const http::Request& req)
{
    Desfecho d;
    try {
        d.bytes = http::send(req).body.size();
        d.respondeu = true;
    } catch (const http::HttpError& e) {
        d.tipo = e.kind();
        d.mensagem = e.message();
    }
    return d;
}

TEST(HttpReplyBound, AReplyUpToTheBoundArrivesAndOneByteMoreStopsTheTransfer)
{
    test::FakeRespostaGrande servidor;
    struct Caso {
        const char* nome;
        qint64 bytes;
        bool comTamanho;   // Content-Length declared, or chunked
        bool chega;
    };
    const Caso casos[] = {
        {"just under, declared", kMb - 1, true, true},   {"at the bound, declared", kMb, true, true},
        {"just over, declared", kMb + 1, true, false},   {"at the bound, chunked", kMb, false, true},
        {"just over, chunked", kMb + 1, false, false},   {"far over, chunked", 50 * kMb, false, false},
    };
    for (const Caso& c : casos) {
        http::Request req;
        req.url = servidor.url() + QStringLiteral("/fluxo?bytes=%1%2").arg(c.bytes).arg(c.comTamanho ? "&tamanho=1" : "");
        req.maxReplyBytes = kMb;
        req.timeoutMs = 20000;
        const Desfecho d = chama(req);
        EXPECT_EQ(d.respondeu, c.chega) << c.nome;
        if (c.chega) {
            EXPECT_EQ(d.bytes, c.bytes) << c.nome;
        } else {
            EXPECT_EQ(d.tipo, http::HttpError::Kind::TooLarge) << c.nome;
            EXPECT_TRUE(d.mensagem.contains(QStringLiteral("grande demais"))) << qPrintable(d.mensagem);
            EXPECT_LT(d.mensagem.size(), 1000) << c.nome;
        }
    }
}

TEST(HttpReplyBound, TheBoundComesFromTheSettingsAndDocumentsHaveTheLargerOne)
{
    test::ScopedSettings settings;
    http::Request req;
    EXPECT_EQ(http::limiteResposta(req), 32 * kMb);
    req.documento = true;
    EXPECT_EQ(http::limiteResposta(req), 256 * kMb);

    settings.set(QStringLiteral("http/limite_resposta_mb"), 1);
    settings.set(QStringLiteral("http/limite_download_mb"), 2);
    test::FakeRespostaGrande servidor;
    req.url = servidor.url() + QStringLiteral("/fluxo?bytes=%1").arg(kMb + 1);
    req.documento = false;
    EXPECT_EQ(chama(req).tipo, http::HttpError::Kind::TooLarge);
    req.documento = true;
    EXPECT_EQ(chama(req).bytes, kMb + 1);
    // a value that is no size keeps the default
    settings.set(QStringLiteral("http/limite_resposta_mb"), QStringLiteral("muito"));
    req.documento = false;
    EXPECT_EQ(http::limiteResposta(req), 32 * kMb);
}

TEST(HttpReplyBound, AGzipBombCountsInflatedAgainstTheBound)
{
    test::FakeRespostaGrande servidor;
    http::Request req;
    req.url = servidor.url() + QStringLiteral("/bomba?bytes=%1").arg(4096 * kMb);   // 4 GB of zeros in about 4 MB
    req.maxReplyBytes = 8 * kMb;
    req.timeoutMs = 30000;
    const Desfecho d = chama(req);
    EXPECT_FALSE(d.respondeu);
    EXPECT_EQ(d.tipo, http::HttpError::Kind::TooLarge) << qPrintable(d.mensagem);

    // the same stream under the bound inflates whole
    req.url = servidor.url() + QStringLiteral("/bomba?bytes=%1").arg(4 * kMb);
    EXPECT_EQ(chama(req).bytes, 4 * kMb);
}

// The address space of this process now, from /proc/self/statm (pages).
rlim_t espacoEnderecamentoAtual()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return rlim_t(statm.readAll().split(' ').value(0).toULongLong()) * rlim_t(sysconf(_SC_PAGESIZE));
}

TEST(HttpReplyBound, ATwoGigabyteBodyEndsInTheErrorUnderAMemoryLimitOfAFewTimesTheBound)
{
    test::FakeRespostaGrande servidor;
    const QString url = servidor.url() + QStringLiteral("/fluxo?bytes=%1").arg(2048 * kMb);
    const pid_t filho = fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        // the child: the default bound (32 MB), and no more room than four times that to spare
        const rlim_t limite = espacoEnderecamentoAtual() + rlim_t(4 * http::limiteResposta(http::Request{}));
        const rlimit r{limite, limite};
        setrlimit(RLIMIT_AS, &r);
        http::Request req;
        req.url = url;
        req.timeoutMs = 60000;
        int codigo = 3;
        try {
            http::send(req);
        } catch (const http::HttpError& e) {
            codigo = e.kind() == http::HttpError::Kind::TooLarge && e.message().size() < 1000 ? 0 : 1;
        } catch (...) {
            codigo = 2;
        }
        _exit(codigo);
    }
    int estado = 0;
    pid_t fim = 0;
    for (int i = 0; i < 1200 && fim == 0; ++i) {   // two minutes at most
        fim = waitpid(filho, &estado, WNOHANG);
        if (fim == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (fim == 0) {
        kill(filho, SIGKILL);
        waitpid(filho, &estado, 0);
        FAIL() << "the child did not end";
    }
    ASSERT_TRUE(WIFEXITED(estado)) << "the child was ended by signal " << WTERMSIG(estado);
    EXPECT_EQ(WEXITSTATUS(estado), 0) << "0 too large, 1 another error, 2 another exception, 3 answered";
}

TEST(HttpErrorReply, AnEchoingErrorPageBecomesAShortMessageWithNoSecret)
{
    test::FakeRespostaGrande servidor;
    http::Request req;
    req.url = servidor.url() + QStringLiteral("/eco?token=tok-na-url-123");
    req.headers = {{"Cookie", "cnpj=44555666000199; usuario=ana; senha=Segr3do%21x"},
                   {"token-sh", "token-do-cabecalho-987"}};
    req.user = QStringLiteral("ana.basic");
    req.password = QStringLiteral("senha-basic-456");
    req.segredos = {QStringLiteral("segredo-do-corpo")};
    const http::Response resposta = http::send(req);
    ASSERT_EQ(resposta.status, 500);
    ASSERT_GT(resposta.body.size(), 5 * kMb - 1);
    const QString mensagem = http::resumoRespostaErro(req, resposta);
    EXPECT_TRUE(mensagem.startsWith(QStringLiteral("HTTP 500: "))) << qPrintable(mensagem.left(200));
    EXPECT_LT(mensagem.size(), 1000);
    for (const char* segredo : {"Segr3do", "Segr3do!x", "Segr3do%21x", "senha-basic-456", "token-do-cabecalho-987",
                                "YW5hLmJhc2lj"})
        EXPECT_FALSE(mensagem.contains(QLatin1String(segredo))) << segredo << ": " << qPrintable(mensagem);
    EXPECT_TRUE(mensagem.contains(QStringLiteral("********")));
}

// Each character of a credential written as a service may echo it.
QString jsonUnicode(const QString& s)
{
    QString r;
    for (const QChar c : s)
        r += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    return r;
}

QString jsonEscapado(const QString& s)
{
    QString r;
    for (const QChar c : s) {
        if (c == QLatin1Char('/') || c == QLatin1Char('"') || c == QLatin1Char('\\'))
            r += QLatin1Char('\\');
        r += c;
    }
    return r;
}

QString percentualMinusculo(const QString& s)
{
    QString r = s;
    for (qsizetype i = r.indexOf(QLatin1Char('%')); i >= 0 && i + 2 < r.size(); i = r.indexOf(QLatin1Char('%'), i + 1))
        r.replace(i + 1, 2, r.mid(i + 1, 2).toLower());
    return r;
}

QString entidadesHtml(const QString& s)
{
    QString r;
    for (const QChar c : s)
        r += c.isLetterOrNumber() ? QString(c) : QStringLiteral("&#x%1;").arg(c.unicode(), 0, 16);
    return r;
}

TEST(HttpErrorReply, EachEscapedFormOfACredentialIsMasked)
{
    const QString token = QStringLiteral("AbC9/xyZ+Q8r/Wt5==");
    const QString senha = QStringLiteral("pa\"ss\\wó rd");
    const struct {
        const char* forma;
        QString texto;
    } casos[] = {
        {"plain", token},
        {"JSON, \\/", QStringLiteral("AbC9\\/xyZ+Q8r\\/Wt5==")},
        {"JSON, \\u002f and \\u002B", QStringLiteral("AbC9\\u002fxyZ\\u002BQ8r\\u002FWt5\\u003d=")},
        {"JSON, every character as \\u", jsonUnicode(token)},
        {"percent-encoded, upper case", QString::fromLatin1(QUrl::toPercentEncoding(token))},
        {"percent-encoded, lower case", percentualMinusculo(QString::fromLatin1(QUrl::toPercentEncoding(token)))},
        {"HTML references", entidadesHtml(token)},
        {"password, JSON", jsonEscapado(senha)},
        {"password, JSON as \\u", jsonUnicode(senha)},
        {"password, HTML", senha.toHtmlEscaped()},
        {"password, HTML references", entidadesHtml(senha)},
        {"password, form-encoded", QString::fromLatin1(http::urlEncodedText(senha))},
        {"password, percent-encoded", QString::fromLatin1(QUrl::toPercentEncoding(senha))},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.forma);
        const QString texto = QStringLiteral("{\"erro\":\"token invalido: ") + c.texto + QStringLiteral("\",\"x\":1}");
        EXPECT_EQ(http::mascaraCredenciais(texto, {token, senha}), QStringLiteral("{\"erro\":\"token invalido: ********\",\"x\":1}"))
            << qPrintable(texto);
    }
    // a value written partly, or another value, is left as it stands
    const QString outro = QStringLiteral("AbC9/xyZ AbC9\\/xyZ+Q8r\\/Wt pa\\\"ss");
    EXPECT_EQ(http::mascaraCredenciais(outro, {token, senha}), outro);
}

// The call of a Basic login and a token header, its credentials echoed in each form a service was seen
// to use: every one is masked whole, by the request's own list of credentials.
TEST(HttpErrorReply, EachEchoFormOfTheCallsCredentialsIsMasked)
{
    http::Request req;
    req.url = QStringLiteral("https://servico.exemplo/api");
    req.user = QStringLiteral("integrador");
    req.password = QStringLiteral("S3nh@-Forte/9+Z");
    req.headers = {{"X-Api-Token", "tk-9Q7wZ-4471"}};
    const QStringList credenciais = http::credenciaisDoPedido(req);
    const QString par = QStringLiteral("integrador:S3nh@-Forte/9+Z");
    for (const test::FormaEco& forma : test::formasEco()) {
        SCOPED_TRACE(forma.nome);
        for (const QString& segredo : {req.password, QStringLiteral("tk-9Q7wZ-4471"), par}) {
            const QString texto = QStringLiteral("erro: ") + forma.escreve(segredo) + QStringLiteral(" fim");
            EXPECT_EQ(http::mascaraCredenciais(texto, credenciais), QStringLiteral("erro: ******** fim")) << qPrintable(texto);
        }
    }
    // the forms of the report, written out
    for (const char* eco : {"aW50ZWdyYWRvcjpTM25oQC1Gb3J0ZS85K1o",   // the Basic pair without its "="
                            "UzNuaEAtRm9ydGUvOSta",                  // the password in Base64
                            "S3nh%2540-Forte%252F9%252BZ",           // percent-encoded twice
                            "S3NH@-FORTE/9+Z",
                            "S3nh&#64-Forte&#479&#43Z",              // "&#47" runs on into the "9"
                            "S3nh&#x40-Forte&#x2F9&#x2BZ"}) {
        EXPECT_EQ(http::mascaraCredenciais(QStringLiteral("[") + QLatin1String(eco) + QStringLiteral("]"), credenciais),
                  QStringLiteral("[********]"))
            << eco;
    }
    // another character's reference is not the credential's: "&#640;" is not "@" followed by "0;"
    const QString outro = QStringLiteral("S3nh&#640;-Forte/9+Z");
    EXPECT_EQ(http::mascaraCredenciais(outro, {req.password}), outro);
}

TEST(HttpErrorReply, A401EchoingTheTokenInEachEscapedFormHasNoSecret)
{
    const QString token = QStringLiteral("tK7/Ua9+bQ2z/Lm4xW==");
    const QString senha = QStringLiteral("se\"nh\\a/9");
    test::FakeHttpServer servidor;
    QByteArray corpo = "{\"erro\":\"token invalido: ";
    for (const QString& forma : {jsonEscapado(token), jsonUnicode(token), QString(token).replace(QLatin1Char('/'), QLatin1String("\\u002f")),
                                 jsonEscapado(senha), jsonUnicode(senha), entidadesHtml(senha)})
        corpo += forma.toUtf8() + " | ";
    corpo += "\",\"pedido\":\"" + QByteArray(400 * 1024, 'z') + "\"}";
    servidor.rota("POST", QStringLiteral("/api"), [&corpo](const test::PedidoHttp&) { return test::respostaJson(401, corpo); });
    http::Request req;
    req.method = "POST";
    req.url = servidor.url() + QStringLiteral("/api");
    req.headers = {{"Authorization", "Bearer " + token.toUtf8()}};
    req.segredos = {senha};
    const http::Response resposta = http::send(req);
    ASSERT_EQ(resposta.status, 401);
    const QString mensagem = http::resumoRespostaErro(req, resposta);
    EXPECT_TRUE(mensagem.startsWith(QStringLiteral("HTTP 401: {\"erro\":\"token invalido: ******** | ******** | ******** | ******** | ")))
        << qPrintable(mensagem);
    EXPECT_LT(mensagem.size(), 1000);
    for (const char* parte : {"Ua9", "bQ2z", "Lm4xW", "nh", "\\u0074\\u004b", "&#x2f;9"})
        EXPECT_FALSE(mensagem.contains(QLatin1String(parte))) << parte << ": " << qPrintable(mensagem);
}

TEST(HttpErrorReply, CredentialsOfEveryKindAreMasked)
{
    http::Request req;
    req.url = QStringLiteral("https://joao:pw-da-url@servico.exemplo/api?api_key=key-na-url&x=1");
    req.headers = {{"Authorization", "Bearer eyJ-token-portador"}, {"Content-Type", "text/xml"},
                   {"Cookie", "ManagerAPIWeb=cnpj=44555666000199&usuario=op&senha=s%C3%A9gredo-do-form;"}};
    req.segredos = {QStringLiteral("abc")};
    const QStringList valores = http::credenciaisDoPedido(req);
    const QString texto = QStringLiteral("url joao pw-da-url key-na-url portador eyJ-token-portador %3Dabc abc x=1 text/xml "
                                         "senha: ségredo-do-form");
    const QString mascarado = http::mascaraCredenciais(texto, valores);
    for (const char* segredo : {"pw-da-url", "key-na-url", "eyJ-token-portador", "joao", "abc", "gredo-do-form"})
        EXPECT_FALSE(mascarado.contains(QLatin1String(segredo))) << segredo << ": " << qPrintable(mascarado);
    EXPECT_TRUE(mascarado.contains(QStringLiteral("x=1 text/xml")));

    // a binary body is not shown; an empty one leaves the status
    http::Response pdf;
    pdf.status = 502;
    pdf.body = QByteArray("%PDF-1.4\0binario", 16);
    pdf.headers = {{"Content-Type", "application/pdf"}};
    EXPECT_EQ(http::resumoRespostaErro(req, pdf), QStringLiteral("HTTP 502"));
    http::Response vazio;
    vazio.status = 404;
    EXPECT_EQ(http::resumoRespostaErro(req, vazio), QStringLiteral("HTTP 404"));
}

} // namespace
} // namespace kavro
