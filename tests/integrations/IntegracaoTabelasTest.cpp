// The rules of the integration tables without a database: the status of a call to its log situation,
// the operation letters, the date-time text, the error reply object, numbers from texts and the
// masking of secrets.
#include "integrations/ChamadaServico.h"
#include "integrations/IntegracaoTabelas.h"
#include "integrations/JsonIntegracao.h"
#include "integrations/Webhooks.API.Conn.h"

#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::integrations;

namespace {

// Feeds statuses, operation codes and texts to the helper functions of the integration code and
// compares what comes back, with boundary and fallback values beside the plain ones. Where a test
// walks a table of cases, the input is added to the failure message, so the broken row can be told
// from the others. The helpers are called without shared state, except MascaraSegredos, which
// holds the credentials or field names it was given before it is applied to a text.
TEST(IntegracaoTabelas, StatusBoundaries)
{
    const QString concluida = QStringLiteral("Integração Concluida"), cliente = QStringLiteral("Integração Pendente (Cliente)"),
                  servidor = QStringLiteral("Integração Pendente (Servidor)"), desconhecido = QStringLiteral("ERRO DESCONHECIDO"),
                  recusada = QStringLiteral("Conexão Recusada (Servidor não está online)");
    const QString ok = QStringLiteral("Integração OK"), pendencias = QStringLiteral("Integração com pendências"),
                  semIntegracao = QStringLiteral("Não Houve Integração");
    // The rows sit on both sides of each limit: 200 to 299 is concluded, 300 to 414 the client's,
    // 500 to 511 the server's. The gap from 415 to 499 is unknown, like 0 and 199. Only 10061
    // gives the "no integration" summary, and only a concluded call has resolve 0.
    const struct {
        int status;
        QString situacao, resumo;
        int resolve;
    } casos[] = {
        {199, desconhecido, pendencias, 1}, {200, concluida, ok, 0},       {299, concluida, ok, 0},
        {300, cliente, pendencias, 1},      {414, cliente, pendencias, 1}, {415, desconhecido, pendencias, 1},
        {499, desconhecido, pendencias, 1}, {500, servidor, pendencias, 1}, {511, servidor, pendencias, 1},
        {512, desconhecido, pendencias, 1}, {10061, recusada, semIntegracao, 1}, {0, desconhecido, pendencias, 1},
    };
    for (const auto& c : casos) {
        const SituacaoStatus s = situacaoDoStatus(c.status);
        EXPECT_EQ(s.situacao, c.situacao) << c.status;
        EXPECT_EQ(s.resumo, c.resumo) << c.status;
        EXPECT_EQ(s.resolve, c.resolve) << c.status;
    }
}

TEST(IntegracaoTabelas, OperationLetters)
{
    // Index 4 is the fallback: "P", the unknown "X" and the lower-case "i" all end there, so the
    // match is case-sensitive. "Inclusao" counts as "I". For the document only "I" and "D" have
    // words of their own; the rest, "G" included, give "update".
    const struct {
        const char* codigo;
        int indice;
        const char* palavra;
        const char* metodo;
        const char* operacaoDocumento;
    } casos[] = {
        {"I", 0, "INCLUSÃO", "POST", "insert"},  {"U", 1, "ALTERAÇÃO", "PUT", "update"}, {"G", 2, "CONSULTA", "GET", "update"},
        {"D", 3, "EXCLUSÃO", "DELETE", "delete"}, {"P", 4, "PATCH", "PATCH", "update"},  {"X", 4, "PATCH", "PATCH", "update"},
        {"Inclusao", 0, "INCLUSÃO", "POST", "insert"}, {"i", 4, "PATCH", "PATCH", "update"},
    };
    for (const auto& c : casos) {
        const QString codigo = QString::fromUtf8(c.codigo);
        EXPECT_EQ(RetornaTipoOperacao(codigo), c.indice) << c.codigo;
        // Word and method are looked up from the index, while RetornaOperacao below takes the code
        // itself, so the two paths can drift apart and are checked side by side.
        EXPECT_EQ(palavraOperacao(RetornaTipoOperacao(codigo)), QString::fromUtf8(c.palavra)) << c.codigo;
        EXPECT_EQ(metodoOperacao(RetornaTipoOperacao(codigo)), QByteArray(c.metodo)) << c.codigo;
        EXPECT_EQ(TConexao::RetornaOperacao(codigo), QString::fromUtf8(c.operacaoDocumento)) << c.codigo;
    }
}

TEST(IntegracaoTabelas, DateTimeTextAndErrorReply)
{
    // Day first, with single digits padded: 9:05:07 becomes 09:05:07.
    EXPECT_EQ(textoDataHoraIntegracao(QDateTime(QDate(2025, 4, 14), QTime(9, 5, 7))), QStringLiteral("14/04/2025 09:05:07"));
    EXPECT_EQ(RetornaJsonErro(QStringLiteral("URL API não informado.")),
              QStringLiteral("{\"errorCode\":\"404\",\"status\":\"Erro\",\"message\":\"URL API não informado.\"}"));
    // The key goes in as the text "4512" and must come out as a number, without quotes.
    EXPECT_EQ(textoJson(TConexao::RetornaHeadJson(QStringLiteral("Reclassificacao"), QStringLiteral("insert"), QStringLiteral("4512"))),
              QStringLiteral("{\"documento\":\"Reclassificacao\",\"operacao\":\"insert\",\"id_integracao\":4512}"));
}

TEST(IntegracaoTabelas, NumbersFromTexts)
{
    // Comparing the dumped text also checks the kind of number: an integer must not turn into
    // 4512.0.
    EXPECT_EQ(numeroJson(QStringLiteral("4512")).dump(), "4512");
    EXPECT_EQ(numeroJson(QStringLiteral(" 12 ")).dump(), "12");
    // The comma is read as the decimal separator and written as a point.
    EXPECT_EQ(numeroJson(QStringLiteral("1,5")).dump(), "1.5");
    // A text that is no number, or a null one, gives 0 and raises nothing.
    EXPECT_EQ(numeroJson(QStringLiteral("abc")).dump(), "0");
    EXPECT_EQ(numeroJson(QString()).dump(), "0");
}

TEST(IntegracaoTabelas, FieldSearchOfAJsonText)
{
    // The search goes down into a nested member before the later ones outside, so the first row
    // gives 5 and not 9. Of an array only the first element is searched, and an empty array or a
    // first element that is no object ends the search with an empty text. The name is trimmed and
    // its case ignored, and a character outside ASCII comes back as "?".
    const struct {
        const char* json;
        const char* nome;
        const char* valor;
    } casos[] = {
        {R"({"a":{"id":5},"id":9})", "id", "5"},
        {R"({"a":[],"id":9})", "id", ""},                       // an empty array before the member
        {R"([{"id":5}])", "id", ""},                            // not an object
        {R"({"a":[{"b":1},{"id":7}],"id":9})", "id", "9"},      // only an array's first element
        {R"({"a":[{"id":7}],"id":9})", " ID ", "7"},
        {R"({"a":{"id":"","x":1},"id":9})", "id", "9"},         // an empty match goes on outside
        {R"({"access_token":"abc","expires_in":3600})", "expires_in", "3600"},
        {R"({"nome":"São Paulo"})", "nome", "S?o Paulo"},
        {"não é json", "id", ""},
        {R"({"a":[1],"id":9})", "id", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(getCamposJsonString(QString::fromUtf8(c.json), QString::fromUtf8(c.nome)), QString::fromUtf8(c.valor)) << c.json;
}

TEST(IntegracaoTabelas, SecretsAreMaskedInEveryForm)
{
    const CredenciaisServico c{Autenticacao::Basic, QStringLiteral("quorvane"), QStringLiteral("S3nh@-Webhook-9f2"), QStringLiteral("tok-abcdef")};
    const MascaraSegredos m(c);
    // A Basic header carries user and password joined and encoded, a form in which the plain
    // password does not appear, so it has to be masked separately.
    const QString basic = QString::fromLatin1(QByteArray("quorvane:S3nh@-Webhook-9f2").toBase64());
    // The Bearer value is not among the credentials, so it can only be caught by the shape of the
    // Authorization member.
    const QString texto = "usuário quorvane, senha S3nh@-Webhook-9f2, token tok-abcdef, Authorization: Basic " + basic
                        + ", {\"Authorization\":\"Bearer xyz.123\"}";
    const QString mascarado = m.aplica(texto);
    EXPECT_FALSE(mascarado.contains(QStringLiteral("S3nh@-Webhook-9f2")));
    EXPECT_FALSE(mascarado.contains(QStringLiteral("tok-abcdef")));
    EXPECT_FALSE(mascarado.contains(basic));
    EXPECT_FALSE(mascarado.contains(QStringLiteral("xyz.123")));
    EXPECT_TRUE(mascarado.contains(QStringLiteral("quorvane")));   // the user is no secret
    // With no credentials and nothing to hide, the text comes back unchanged.
    EXPECT_EQ(MascaraSegredos().aplica(QStringLiteral("nada a esconder")), QStringLiteral("nada a esconder"));
}

} // namespace

namespace {

TEST(IntegracaoTabelas, TripMonitoringStatusTableKnows999AndNoRefusedConnection)
{
    // The pair 998 and 999 shows that 999 is a single value, not the start of a range. 10061 is
    // unknown here, though the default table has a situation for it.
    const struct {
        int status;
        const char* situacao;
    } casos[] = {
        {999, "Integração Pendente (Falha)"}, {10061, "ERRO DESCONHECIDO"}, {0, "ERRO DESCONHECIDO"},
        {414, "Integração Pendente (Cliente)"}, {415, "ERRO DESCONHECIDO"}, {200, "Integração Concluida"},
        {511, "Integração Pendente (Servidor)"}, {998, "ERRO DESCONHECIDO"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(situacaoDoStatus(c.status, TabelaStatus::Monitoramento).situacao, QString::fromUtf8(c.situacao)) << c.status;
    // Without the second argument the default table is used, and it does not know 999.
    EXPECT_EQ(situacaoDoStatus(999).situacao, QStringLiteral("ERRO DESCONHECIDO"));
}

TEST(IntegracaoTabelas, NamedFieldsAreMaskedInJsonAndForms)
{
    // No credentials are given, so masking goes by the field's name, whatever its value.
    MascaraSegredos m;
    for (const char* campo : {"uuid", "password", "token", "access_token"})
        m.adicionaCampo(QLatin1String(campo));
    // A quoted value is masked up to its real end, past an escaped quote, and a number becomes the
    // quoted "****". Names must match whole, so "token_type" and "mytoken" keep their values. In
    // the form text "password" is masked as a name but stays as the value of grant_type.
    const struct {
        const char* texto;
        const char* mascarado;
    } casos[] = {
        {R"({"operationCode":"op","userCode":"u","uuid":"s3gr\"edo"})", R"({"operationCode":"op","userCode":"u","uuid":"****"})"},
        {R"({"access_token" : "abc.def", "token_type":"bearer"})", R"({"access_token" : "****", "token_type":"bearer"})"},
        {R"({"token":12345,"x":1})", R"({"token":"****","x":1})"},
        {"password=p%40ss&username=frigo&grant_type=password", "password=****&username=frigo&grant_type=password"},
        {R"({"mytoken":"fica"})", R"({"mytoken":"fica"})"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(m.aplica(QString::fromUtf8(c.texto)), QString::fromUtf8(c.mascarado)) << c.texto;
}

} // namespace
