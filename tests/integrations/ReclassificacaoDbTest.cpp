// The reclassification webhook against a fake service: for a document of each kind the request as
// recorded (method, path, headers with the Basic credentials, the body member by member), the
// operation of a reopen, the earliest order of a romaneio, the items left after dropping those whose
// origin is their destination, and a resource not configured.
#include "IntegracaoTestSupport.h"
#include "integrations/Webhooks.API.Conn.h"
#include "integrations/Webhooks.API.Reclassificacao.h"

#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::integrations;

namespace {

// Runs the reclassification client against a seeded test database and a fake HTTP server that
// records what it receives. Each test seeds documents through the fixture's helpers, sets the
// webhook up, then calls Post_Reclassificacao and checks the text it returns and, in most tests,
// the requests recorded and the log rows. The webhook's configuration must be in place before the
// call, since the client takes its address from the database. The rows name products 900x, while
// the requests name the materials 800x that SetUp pairs with them.
class ReclassificacaoDb : public test::IntegracaoDbTest {
protected:
    void SetUp() override
    {
        test::IntegracaoDbTest::SetUp();
        // A skip raised in the base SetUp only ends that function, so without this check the
        // inserts below would still run.
        if (IsSkipped())
            return;
        exec("INSERT INTO KAVRO_FIS.TIPO_ITEM_EFD (ID_TIPO_ITEM_EFD, CODIGO, DESCRICAO) VALUES (8000, '04', 'PRODUTO ACABADO')");
        // Material m and product m + 1000 are made in pairs, so 8003 belongs to product 9003. Most
        // rows seeded below refer to the product, while the request carries the material code.
        for (int m = 8001; m <= 8009; ++m) {
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, ID_TIPO_ITEM_EFD) VALUES (%1, 'MATERIAL %1', 8000)").arg(m));
            exec(QStringLiteral("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL) VALUES (%1, %2)").arg(m + 1000).arg(m));
        }
    }

    TReclassificacao cliente()
    {
        // The client gets a factory, not a connection: each call of it builds a new TConexao. The
        // lambda keeps this, so the client must not outlive the test.
        return TReclassificacao([this] { return std::make_unique<TConexao>(host()); });
    }

    // A reclassification production order 500: order 501 of product 9001 with two lots of product
    // 9002 in warehouse 3 and one lot of its own product (dropped).
    void ordemReclassificacao(const QString& operacao = QStringLiteral("C"))
    {
        exec("INSERT INTO KAVRO_PCP.TABELA_PCP (ID_TABELA_PCP, CODIGO_EMPRESA, OPERACAO, DATA_CRIACAO) VALUES (500, 1, '" + operacao
             + "', '2026-03-02 08:30:00')");
        exec("INSERT INTO KAVRO_PCP.ITEM_TABELA_PCP (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, SEQUENCIAL_PRODUTO, CODIGO_ALMOXARIFADO) "
             "VALUES (501, 500, 9001, 3)");
        // Lots 502 and 503 share product and warehouse and fold into one item: quantity 2, the
        // number of lots, and weight 10.5 + 12 = 22.5. The order's product is the origin and the
        // lot's product the destination.
        exec("INSERT INTO KAVRO_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_ITEM_TABELA_PCP, SEQUENCIAL_PRODUTO, CODIGO_ALMOXARIFADO, PESO) "
             "VALUES (502, 501, 9002, 3, 10.5)");
        exec("INSERT INTO KAVRO_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_ITEM_TABELA_PCP, SEQUENCIAL_PRODUTO, CODIGO_ALMOXARIFADO, PESO) "
             "VALUES (503, 501, 9002, 3, 12)");
        exec("INSERT INTO KAVRO_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_ITEM_TABELA_PCP, SEQUENCIAL_PRODUTO, CODIGO_ALMOXARIFADO, PESO) "
             "VALUES (504, 501, 9001, 3, 7)");
    }

    // Invoice 600 (number 4321, series 1, supplier 77) of kit 8003, whose reception holds component
    // 9004 of kit 9003.
    void notaComRecepcao()
    {
        exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, ID_ENTIDADE) VALUES (77, 'FRIGORIFICO SUL', 78)");
        exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, CODIGO_FORNECEDOR, "
             "DATA_ENTRADA) VALUES (600, 2, 4321, '1', 77, '2026-03-04')");
        exec("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL) VALUES (601, 600, 8003)");
        exec("INSERT INTO KAVRO_VEN.COMPOSICAO (SEQUENCIAL_PRODUTO, SEQUENCIAL_PRODUTO_COMPONENTE, QUANTIDADE) VALUES (9003, 9004, 2)");
        // The reception carries no invoice id: it can be matched only by supplier entity 78,
        // number 4321 and series 1, so these values must stay equal to those of the invoice and
        // its supplier.
        exec("INSERT INTO KAVRO_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, ID_ENTIDADE, NUMERO_NOTA_ENTRADA, SERIE) VALUES (610, 78, 4321, '1')");
        exec("INSERT INTO KAVRO_VEN.ITEM_RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, SEQUENCIAL_PRODUTO, QUANTIDADE, PESO, CODIGO_ALMOXARIFADO) "
             "VALUES (610, 9004, 4, 20.25, 5)");
        // The two reception lines make one item: the weights add to 20.25 + 9.75 = 30, while the
        // quantity sent is 2, not 4 + 3 = 7.
        exec("INSERT INTO KAVRO_VEN.ITEM_RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, SEQUENCIAL_PRODUTO, QUANTIDADE, PESO, CODIGO_ALMOXARIFADO) "
             "VALUES (610, 9004, 3, 9.75, 5)");
    }

    // Romaneio 700 with three orders (issued on the 5th, 3rd and 4th) shipping lots of 9005 drawn on
    // stock entries of 9006.
    void romaneio()
    {
        // The earliest date belongs to the second order, neither the first nor the last, so a date
        // taken from the wrong row shows up: the request must carry 2026-03-03.
        const int pedidos[][2] = {{701, 5}, {702, 3}, {703, 4}};
        for (const auto& [pedido, dia] : pedidos) {
            exec(QStringLiteral("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, DATA_EMISSAO) "
                                "VALUES (%1, 1, 700, '2026-03-0%2')").arg(pedido).arg(dia));
            // The ids are offsets of the order number: 701 gets stock entry 801, order item 751
            // and lot 771. Stock entries must also keep clear of 810, which desossa() puts in the
            // same table.
            exec(QStringLiteral("INSERT INTO KAVRO_VEN.CONTA_CORRENTE_PRODUTO (ID_CONTA_CORRENTE_PRODUTO, SEQUENCIAL_PRODUTO) VALUES (%1, 9006)")
                     .arg(pedido + 100));
            exec(QStringLiteral("INSERT INTO KAVRO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, "
                                "ID_CONTA_CORRENTE_PRODUTO) VALUES (%1, %2, 9006, %3)").arg(pedido + 50).arg(pedido).arg(pedido + 100));
            exec(QStringLiteral("INSERT INTO KAVRO_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PRODUTO, "
                                "CODIGO_ALMOXARIFADO, PESO) VALUES (%1, %2, 9005, 1, 25)").arg(pedido + 70).arg(pedido + 50));
        }
    }

    // Deboning order 800: order 801 of product 9007 in warehouse 2 with two weighings of kit 9008,
    // whose component 9009 left stock under the order.
    void desossa()
    {
        exec("INSERT INTO KAVRO_PCP.TABELA_PCP (ID_TABELA_PCP, CODIGO_EMPRESA, OPERACAO, DATA_CRIACAO) VALUES (800, 1, 'D', '2026-03-06 14:00:00')");
        exec("INSERT INTO KAVRO_PCP.ITEM_TABELA_PCP (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, SEQUENCIAL_PRODUTO, CODIGO_ALMOXARIFADO) "
             "VALUES (801, 800, 9007, 2)");
        // The direction is the reverse of a reclassification order: component 9009 is the origin
        // and the order's product 9007 the destination. Two weighings give quantity 2 and weight
        // 30 + 31.5 = 61.5.
        exec("INSERT INTO KAVRO_PEC.PESAGEM_DESOSSA (ID_PESAGEM_DESOSSA, ID_ITEM_TABELA_PCP, SEQUENCIAL_PRODUTO, PESO) VALUES (802, 801, 9008, 30)");
        exec("INSERT INTO KAVRO_PEC.PESAGEM_DESOSSA (ID_PESAGEM_DESOSSA, ID_ITEM_TABELA_PCP, SEQUENCIAL_PRODUTO, PESO) VALUES (803, 801, 9008, 31.5)");
        exec("INSERT INTO KAVRO_VEN.COMPOSICAO (SEQUENCIAL_PRODUTO, SEQUENCIAL_PRODUTO_COMPONENTE, QUANTIDADE) VALUES (9008, 9009, 1)");
        exec("INSERT INTO KAVRO_VEN.CONTA_CORRENTE_PRODUTO (ID_CONTA_CORRENTE_PRODUTO, SEQUENCIAL_PRODUTO, ID_TABELA_PCP, CLASSIFICACAO, "
             "OPERACAO, QUANTIDADE, QUANTIDADE2) VALUES (810, 9009, 800, 'R', 'S', 1, 1)");
    }

    QString postUnico()
    {
        const auto pedidos = servidor().pedidos();
        EXPECT_EQ(pedidos.size(), 1u);
        return pedidos.empty() ? QString() : QString::fromUtf8(pedidos[0].corpo);
    }
};

// %2 stands twice because origin and destination share one warehouse. Quantity and weight are
// unquoted, so they must be passed exactly as the JSON prints the numbers.
const char* kItem = R"({"codigo_produto_origem":"%1","codigo_almoxarifado_origem":%2,"id_endereco_origem":" ",)"
                    R"("codigo_produto_destino":"%3","codigo_almoxarifado_destino":%2,"id_endereco_destino":" ",)"
                    R"("quantidade":%4,"peso":%5})";

QString item(const QString& origem, int almox, const QString& destino, const QString& qtd, const QString& peso)
{
    // QString::arg fills the lowest-numbered marker left, wherever it occurs, so the order of the
    // calls matters: the first takes %1, the second both %2, the last %3 to %5.
    return QString::fromLatin1(kItem).arg(origem).arg(almox).arg(destino, qtd, peso);
}

TEST_P(ReclassificacaoDb, EachKindAsTheServiceReceivesIt)
{
    configuraWebhook();
    respondeWebhook(200, R"({"status":"OK","message":"recebido"})");
    ordemReclassificacao();
    notaComRecepcao();
    romaneio();
    desossa();
    // dados stops before its closing brace because the list of items is nested inside it; the
    // comparison below adds the list and closes both.
    const struct {
        const char* tipo;
        const char* id;
        const char* operacao;
        QString dados;
        QString itens;
    } casos[] = {
        {"OP", "500", "I", R"({"codigo_empresa":1,"data":"2026-03-02 08:30:00","documento":"OP500")", item("8001", 3, "8002", "2", "22.5")},
        {"NF", "600", "I", R"({"codigo_empresa":2,"data":"2026-03-04 00:00:00","documento":"NE600")", item("8003", 5, "8004", "2", "30")},
        {"FAT", "700", "D", R"({"codigo_empresa":1,"data":"2026-03-03 00:00:00","documento":"ROM700")", item("8005", 1, "8006", "3", "75")},
        {"EP", "800", "I", R"({"codigo_empresa":1,"data":"2026-03-06 14:00:00","documento":"EP800")", item("8009", 2, "8007", "2", "61.5")},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo);
        // Requests pile up in the server until cleared; without this the count of one would fail
        // from the second kind on.
        servidor().limpaPedidos();
        TReclassificacao r = cliente();
        EXPECT_EQ(r.Post_Reclassificacao(c.id, c.operacao, c.tipo, "N"), QStringLiteral("OK"));
        const auto pedidos = servidor().pedidos();
        // ASSERT ends the test here, so pedidos[0] is not read from an empty list.
        ASSERT_EQ(pedidos.size(), 1u);
        const test::PedidoHttp& p = pedidos[0];
        EXPECT_EQ(p.metodo, QByteArray("POST"));
        EXPECT_EQ(p.caminho, QStringLiteral("/webhooks/reclassificacao"));
        EXPECT_EQ(p.cabecalho("Content-Type"), QByteArray("application/json"));
        EXPECT_EQ(p.cabecalho("Content-Encoding"), QByteArray("UTF-8"));
        EXPECT_EQ(p.cabecalho("Accept"), QByteArray("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));
        EXPECT_EQ(p.cabecalho("User-Agent"), QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
        EXPECT_EQ(p.usuario, QStringLiteral("quorvane"));   // trimmed
        EXPECT_EQ(p.senha, test::kSenhaWebhook);
        const QString operacao = QString::fromLatin1(c.operacao) == QLatin1String("D") ? "delete" : "insert";
        // The body is compared as text, so member order, spacing and number format count too.
        EXPECT_EQ(QString::fromUtf8(p.corpo).toStdString(),
                  (R"({"documento":"Reclassificacao","operacao":")" + operacao + R"(","id_integracao":)" + c.id + R"(,"dados":)" + c.dados
                   + R"(,"itens":[)" + c.itens + "]}}")
                      .toStdString());
        ++n;
    }
    // the reopen still posts, and its log row says EXCLUSÃO
    EXPECT_EQ(linhas("SELECT IDENTIFICADOR FROM KAVRO_MAT.INTEGRACAO_LOG WHERE CHAVE = '700'"), QStringList{QStringLiteral("EXCLUSÃO")});
    EXPECT_EQ(linhasLog().size(), n);
    EXPECT_FALSE(textosLog().contains(test::kSenhaWebhook));
}

TEST_P(ReclassificacaoDb, NothingToSendOrNoItemsLeft)
{
    configuraWebhook();
    respondeWebhook(200, R"({"status":"OK","message":"recebido"})");
    ordemReclassificacao(QStringLiteral("P"));   // not a reclassification: no document
    TReclassificacao r = cliente();
    // With no document to send the call still answers OK, so OK is no proof that a request went
    // out. The same holds for an id that is not a number and for an unknown type.
    EXPECT_EQ(r.Post_Reclassificacao("500", "I", "OP", "N"), QStringLiteral("OK"));
    EXPECT_EQ(r.Post_Reclassificacao("abc", "I", "NF", "N"), QStringLiteral("OK"));
    EXPECT_EQ(r.Post_Reclassificacao("500", "I", "XX", "N"), QStringLiteral("OK"));
    // only lots of the order's own product: nothing left after dropping origin = destination
    exec("UPDATE KAVRO_PCP.TABELA_PCP SET OPERACAO = 'C'");
    // Removes lots 502 and 503 and leaves 504, whose product is the order's own. A document
    // without items is answered with a text, unlike a missing document.
    exec("DELETE FROM KAVRO_PCP.LOTE_ENTRADA WHERE SEQUENCIAL_PRODUTO = 9002");
    exec("UPDATE KAVRO_PCP.LOTE_ENTRADA SET SEQUENCIAL_PRODUTO = 9001");
    EXPECT_EQ(r.Post_Reclassificacao("500", "I", "OP", "N"),
              QStringLiteral("Não foi encontrado o item para a Reclassificacao informada: 500"));
    EXPECT_TRUE(servidor().pedidos().empty());
    EXPECT_TRUE(linhasLog().isEmpty());
}

TEST_P(ReclassificacaoDb, AResourceNotConfiguredSendsNothing)
{
    configuraWebhook();
    exec("UPDATE KAVRO_MAT.INTEGRACAO_API SET URL = NULL");
    // The order is one that would be sent, so the missing address is what stops the request.
    ordemReclassificacao();
    TReclassificacao r = cliente();
    EXPECT_EQ(r.Post_Reclassificacao("500", "I", "OP", "N"), QStringLiteral("OK"));
    EXPECT_TRUE(servidor().pedidos().empty());
    EXPECT_TRUE(linhasLog().isEmpty());
}

TEST_P(ReclassificacaoDb, AFailedPostAnswersItsMessage)
{
    configuraWebhook();
    // The HTTP status is 200 and the refusal stands in the body, so the outcome follows the status
    // member, and message goes back to the caller unchanged.
    respondeWebhook(200, R"({"status":"ERRO","message":"Produto sem cadastro"})");
    ordemReclassificacao();
    TReclassificacao r = cliente();
    EXPECT_EQ(r.Post_Reclassificacao("500", "I", "OP", "N"), QStringLiteral("Produto sem cadastro"));
    exec("UPDATE KAVRO_MAT.INTEGRACAO_API SET URL = '" + test::FakeHttpServer::enderecoSemServidor() + "'");
    // Only the start is compared, since the rest depends on the port and on the error met.
    EXPECT_TRUE(r.Post_Reclassificacao("500", "I", "OP", "N").startsWith(QStringLiteral("Falha na comunicação com http://127.0.0.1:")));
}

// TEST_P only defines the cases; gtest runs them once the suite is instantiated with its
// parameters.
KAVRO_DB_TEST_SUITE(ReclassificacaoDb);

} // namespace
