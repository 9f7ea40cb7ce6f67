// The Ravex operations as data: the operation table, the failure styles, the typed body, the ISO
// dates, the success test and JSON numbers read with the point.
#include "integrations/OperacoesRavex.h"
#include "platform/core/Exceptions.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::integrations;

// Checks the functions below the Ravex form with fixed inputs, without a database or a server:
// finding an operation by name, turning a failure style into flags, building a body, and reading
// dates, replies and numbers. The tests share no state and can run in any order. Two of them walk
// a table of cases, where the streamed name or body tells which row failed.
TEST(OperacoesRavex, TheTableHoldsEveryOperationOnceWithItsMethodAndAddress)
{
    const auto& tabela = operacoesRavex();
    EXPECT_EQ(tabela.size(), 23u);
    QSet<QString> nomes;
    for (const OperacaoTabelaRavex& o : tabela)
        nomes.insert(QLatin1String(o.operacao));
    // As many distinct names as rows means that no name repeats; a new operation changes both
    // numbers.
    EXPECT_EQ(nomes.size(), 23);
    // operacao is the lookup key and can differ from recurso: "enviarEntrega" leads to
    // "enviarEntregas", and "alterarVeiculoRavex" to an empty text.
    const struct {
        const char* operacao;
        const char* recurso;
        const char* metodo;
        EnderecoRavex endereco;
    } casos[] = {
        {"enviarVeiculoRavex", "enviarVeiculo", "POST", EnderecoRavex::Configurado},
        {"alterarVeiculoRavex", "", "PUT", EnderecoRavex::Seguido},
        {"ObterCidade", "obterCidade", "GET", EnderecoRavex::Parametros},
        {"obterRotas", "obterRotas", "GET", EnderecoRavex::Seguido},
        {"cancelarPedido", "cancelarPedido", "PUT", EnderecoRavex::Parametros},
        {"enviarEntrega", "enviarEntregas", "POST", EnderecoRavex::Parametros},
        {"localizarViagemFaturadaIdentificador", "localizarViagemFaturadaIdentificador", "GET", EnderecoRavex::Seguido},
    };
    for (const auto& c : casos) {
        const OperacaoTabelaRavex& o = operacaoTabelaRavex(QLatin1String(c.operacao));
        EXPECT_STREQ(o.recurso, c.recurso) << c.operacao;
        EXPECT_STREQ(o.metodo, c.metodo) << c.operacao;
        EXPECT_EQ(o.endereco, c.endereco) << c.operacao;
    }
    // An unknown name raises an error instead of giving a default row.
    EXPECT_THROW(operacaoTabelaRavex(QStringLiteral("enviarQualquerCoisa")), Error);
}

TEST(OperacoesRavex, EachStyleEndsAFailureItsOwnWay)
{
    const auto levanta = comportamentoFalhaRavex(EstiloFalhaRavex::Levanta);
    const auto retorna = comportamentoFalhaRavex(EstiloFalhaRavex::Retorna);
    const auto sinaliza = comportamentoFalhaRavex(EstiloFalhaRavex::Sinaliza);
    // Levanta aborts at both stages, Retorna only at the verification, Sinaliza at neither. Only
    // Sinaliza raises the flag, so its callers have to look at it.
    EXPECT_TRUE(levanta.abortaNaVerificacao && levanta.abortaNaFalha && !levanta.sinalizaErro);
    EXPECT_TRUE(retorna.abortaNaVerificacao && !retorna.abortaNaFalha && !retorna.sinalizaErro);
    EXPECT_TRUE(!sinaliza.abortaNaVerificacao && !sinaliza.abortaNaFalha && sinaliza.sinalizaErro);
}

TEST(OperacoesRavex, TheBodyKeepsItsOrderAndTypes)
{
    EXPECT_EQ(CorpoRavex().json(), QStringLiteral("{}"));
    // decimal changes only the first comma and writes text: "1.234,5,6" becomes "1.234.5,6".
    // numero writes a bare number, logico a bare boolean, and a null QString goes out as "" where
    // nulo writes null.
    const QString json = CorpoRavex()
                             .texto("nome", QStringLiteral("São José"))
                             .texto("descricao", QString())
                             .decimal("peso", QStringLiteral("1.234,5,6"))
                             .decimal("tara", QStringLiteral("7500.5"))
                             .numero("eixos", 3)
                             .numero("fator", 0.25)
                             .logico("ehCavalo", false)
                             .logico("spot", true)
                             .nulo("observacao")
                             .json();
    EXPECT_EQ(json, QStringLiteral("{\"nome\":\"São José\",\"descricao\":\"\",\"peso\":\"1.234.5,6\",\"tara\":\"7500.5\",\"eixos\":3,"
                                   "\"fator\":0.25,\"ehCavalo\":false,\"spot\":true,\"observacao\":null}"));
    EXPECT_EQ(pontoDecimalRavex(QStringLiteral("45,50")), QStringLiteral("45.50"));
    EXPECT_EQ(pontoDecimalRavex(QString()), QString());
}

TEST(OperacoesRavex, DatesGoUnshiftedWithMillisecondsAndNullIsTheZeroDate)
{
    // The wall time gets a Z without conversion to UTC, and 7 ms is padded to .007.
    EXPECT_EQ(dataIsoRavex(QDateTime(QDate(2026, 3, 4), QTime(8, 15, 0, 7))), QStringLiteral("2026-03-04T08:15:00.007Z"));
    EXPECT_EQ(dataIsoRavex(QDateTime()), QStringLiteral("1899-12-30T00:00:00.000Z"));
}

TEST(OperacoesRavex, SuccessIsStatus200WithSuccessTrue)
{
    // The status must be exactly 200, so 201 fails, and "success" may be true or the text "true".
    // A body that is empty or not JSON counts as failure and raises nothing.
    const struct {
        int status;
        const char* corpo;
        bool sucesso;
    } casos[] = {
        {200, R"({"success":true,"data":"1"})", true},
        {200, R"({"success":"true"})", true},
        {200, R"({"success":false,"data":"1"})", false},
        {200, R"({"data":"1"})", false},
        {201, R"({"success":true})", false},
        {404, R"({"success":true})", false},
        {200, "não é JSON", false},
        {200, "", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(sucessoRavex(c.status, QString::fromUtf8(c.corpo)), c.sucesso) << c.corpo;
}

TEST(OperacoesRavex, JsonNumbersAreReadWithThePoint)
{
    // "12,5" gives 0, not 12.5. Null, a boolean and an absent member give 0 as well, so a caller
    // cannot tell them from a real zero.
    const Json j = Json::parse(R"({"a":12345.6,"b":"12345.6","c":null,"d":"12,5","e":12345,"f":true})");
    EXPECT_DOUBLE_EQ(numeroJsonRavex(j, "a"), 12345.6);
    EXPECT_DOUBLE_EQ(numeroJsonRavex(j, "b"), 12345.6);
    EXPECT_DOUBLE_EQ(numeroJsonRavex(j, "c"), 0);
    EXPECT_DOUBLE_EQ(numeroJsonRavex(j, "d"), 0);
    // The whole number comes back as a double, so the division gives 12.345 and not 12.
    EXPECT_DOUBLE_EQ(numeroJsonRavex(j, "e") / 1000, 12.345);
    EXPECT_DOUBLE_EQ(numeroJsonRavex(j, "f"), 0);
    EXPECT_DOUBLE_EQ(numeroJsonRavex(j, "ausente"), 0);
}
