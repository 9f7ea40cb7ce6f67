// The card checkout client against a fake checkout service: each operation as the service receives
// it and what its reply leaves in the order and its card history, the edge cases of amounts and
// statuses, the token's renewal, replies the handlers cannot read, and the client's writes beside a
// caller's transaction.
#include "IntegracaoTestSupport.h"
#include "integrations/Cielo.API.Checkout.h"
#include "integrations/CieloPedido.h"
#include "platform/core/Clock.h"
#include "platform/db/Schema.h"
#include "platform/db/Sequences.h"
#include "platform/db/Transaction.h"

#include <functional>
#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::integrations;

namespace {

// The suite writes one order, its item, the API configuration and the service's resources into the
// test database, then calls the client's operations against a local server that answers with
// canned replies. Each check compares three places: the request the server recorded, the text the
// operation returned, and the rows left in the order, the card history and the integration log.
// The table-driven tests put the shared rows back before each case, because the cases of one test
// run against the same database. The workstation clock is held at one instant, so the dates the
// client computes can be written out as literals.
const QString kTokenCielo = QStringLiteral("tok-cielo-vigente-81");
const QString kSenhaCielo = QStringLiteral("segredo-loja-81");
// The odd 123 milliseconds are why dates are compared through segundos(), which drops them.
const QDateTime kAgoraCielo(QDate(2026, 4, 14), QTime(9, 5, 7, 123));
const QString kRotaLinks = QStringLiteral("/api/public/v1/products/");
const QString kRotaPedidos = QStringLiteral("/api/public/v2/orders/");

// Cuts a date to whole seconds, so that a fraction kept or lost on the way through the database
// does not decide a comparison.
QString segundos(const QDateTime& d) { return d.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

using OperacaoCielo = QString (TCieloCheckout::*)(const QString&, QString&);

// Fixture with order 8101 ready for each operation: it has a link, an order number and a token
// still in force. The helpers read rows back as text joined by "|", where a NULL column shows as
// nothing between two bars.
class CieloCheckoutDb : public test::IntegracaoDbTest {
protected:
    // The base fixture goes first, since it supplies the database and the server used here. When
    // it skips the test there is nothing to fill, so the rest is left out.
    void SetUp() override
    {
        test::IntegracaoDbTest::SetUp();
        if (IsSkipped())
            return;
        relogio_ = std::make_unique<ScopedWorkstationClock>(kAgoraCielo);
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA, TOKEN, VALIDADE_TOKEN)"
                << " VALUES (8101, 'Checkout Cielo', :URL, 'loja', :SENHA, :TOKEN, :VALIDADE)";
        q.paramByName("URL").setAsString(servidor().url());
        q.paramByName("SENHA").setAsString(kSenhaCielo);
        q.paramByName("TOKEN").setAsString(kTokenCielo);
        // One hour ahead of the held clock, so the operations use the stored token and send no
        // renewal. Tests that want a renewal set this column to NULL.
        q.paramByName("VALIDADE").setAsDateTime(kAgoraCielo.addSecs(3600));
        q.execSql();
        // The counter is raised before use, so the resources get the keys 8111 to 8119, with
        // "Token" last.
        int id = 8110;
        for (const char* r : {"CriarLinkPagamento", "AtualizarLinkPagamento", "ConsultarLinkPagamento", "ExcluirLinkPagamento",
                              "ConsultarPagamentoIDLink"})
            recurso(++id, r, "api/public/v1/products");
        for (const char* r : {"ConsultarPagamentoCheckoutOrderNumber", "CapturarTransacao", "CancelarTransacao"})
            recurso(++id, r, "api/public/v2/orders");
        recurso(++id, "Token", "api/public/v2/token");
        // The integration type 1 is what lets the operations run; with 2 they answer that the
        // charge kind is not configured.
        exec("INSERT INTO KAVRO_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO_INTEGRACAO_API, ID_INTEGRACAO_API)"
             " VALUES (8101, 'Cartão por link', 1, 8101)");
        exec("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, DESCRICAO, UNIDADE_PESO, PESO_LIQUIDO)"
             " VALUES (8101, 'PICANHA BOVINA RESFRIADA', 'KG', 1)");
        // The pre-authorised 1500 differs on purpose from the item's 12.5 x 109.9 = 1373.75, which
        // shows which of the two reaches the link as its price.
        exec("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, ID_ESPECIE_COBRANCA, SITUACAO, VALOR_PRE_AUTORIZACAO,"
             " ID_LINK, ORDER_NUMBER_LINK) VALUES (8101, 81001, 8101, 'D', 1500, 'LNK-1', 'ORD-9')");
        exec("INSERT INTO KAVRO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE,"
             " VALOR_UNITARIO, TIPO_UNIDADE) VALUES (8101, 8101, 8101, 12.5, 109.9, 'P')");
    }
    // The clock is released before the base fixture is taken down, the reverse of the order in
    // SetUp. After a skipped test the pointer is still null and the reset does nothing.
    void TearDown() override
    {
        relogio_.reset();
        test::IntegracaoDbTest::TearDown();
    }
    // The resource's path is stored in the STORED_PROCEDURE column, without a leading slash. The
    // client completes it with the link or order number: "api/public/v2/orders" becomes
    // "/api/public/v2/orders/ORD-9/capture".
    void recurso(int id, const char* nome, const char* caminho)
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, STORED_PROCEDURE)"
                << " VALUES (:ID, 8101, :NOME, :CAMINHO)";
        q.paramByName("ID").setAsInteger(id);
        q.paramByName("NOME").setAsString(QString::fromLatin1(nome));
        q.paramByName("CAMINHO").setAsString(QString::fromLatin1(caminho));
        q.execSql();
    }
    // Sets the fixed reply for one method and path. Tests call it again for the same route with
    // another body and count on the newest reply being the one served.
    void responde(const QByteArray& metodo, const QString& caminho, int status, const QByteArray& corpo)
    {
        // Status and body are captured by value because the handler runs later, when the arguments
        // of this call no longer exist.
        servidor().rota(metodo, caminho, [status, corpo](const test::PedidoHttp&) {
            test::RespostaHttp r;
            r.status = status;
            r.corpo = corpo;
            r.tipo = "application/json";
            return r;
        });
    }
    // An earlier card event of the order (its amount is what was sent for payment).
    void historicoAnterior(const char* operacao, double valor, const QString& vigencia = QStringLiteral("NULL"))
    {
        exec(QStringLiteral("INSERT INTO KAVRO_VEN.HISTORICO_TRANSACAO_CARTAO (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO,"
                            " OPERACAO, VALOR, STATUS, VIGENCIA_AUTORIZACAO) VALUES (%1, 8101, '%2', %3, 2, %4)")
                 .arg(90000 + ++historicos_)
                 .arg(QLatin1String(operacao))
                 .arg(valor, 0, 'f', 2)
                 .arg(vigencia));
    }
    // A receivable title of the order's invoice.
    void titulo(int id, double valor)
    {
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, VALOR) VALUES (%1, %2)").arg(id).arg(valor, 0, 'f', 2));
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.RELACIONAMENTO_TITULO_RECEBER (ID_RELACIONAMENTO_TITULO_REC, SEQUENCIAL_TITULO_RECEBER,"
                            " SEQUENCIAL_PEDIDO) VALUES (%1, %1, 8101)")
                 .arg(id));
    }
    // Runs one operation on order 8101 with a new client, so nothing held in a client object
    // carries over between calls. The returned text is the operation's verdict; the raw reply
    // comes back through retorno when the caller asks for it.
    QString chama(OperacaoCielo operacao, QString* retorno = nullptr)
    {
        TCieloCheckout cliente(host());
        QString r;
        const QString resultado = (cliente.*operacao)(QStringLiteral("8101"), r);
        if (retorno)
            *retorno = r;
        return resultado;
    }
    // ID_LINK|URL_LINK|ORDER_NUMBER_LINK|SITUACAO|CARTAO_SITUACAO
    QString pedido()
    {
        return linhas("SELECT ID_LINK, URL_LINK, ORDER_NUMBER_LINK, SITUACAO, CARTAO_SITUACAO FROM KAVRO_VEN.PEDIDO"
                      " WHERE SEQUENCIAL_PEDIDO = 8101")
            .value(0);
    }
    // The rows written by the client: OPERACAO|cents|STATUS|LINK_PREAUTORIZACAO|BANDEIRA|CODIGO_AUTORIZACAO
    QStringList historico()
    {
        return linhas(QStringLiteral("SELECT OPERACAO, CAST(VALOR * 100 AS INTEGER), STATUS, LINK_PREAUTORIZACAO, BANDEIRA,"
                                     " CODIGO_AUTORIZACAO FROM KAVRO_VEN.HISTORICO_TRANSACAO_CARTAO"
                                     " WHERE ID_HISTORICO_TRANSACAO_CARTAO < 90000 ORDER BY ID_HISTORICO_TRANSACAO_CARTAO"));
    }
    // Reads a date column of the history row with the highest key. Rows from historicoAnterior()
    // have higher keys than the client's, so a test using this must not add any.
    QDateTime dataHistorico(const char* coluna)
    {
        db::Query q(db());
        q.sql() << QStringLiteral("SELECT %1 D FROM KAVRO_VEN.HISTORICO_TRANSACAO_CARTAO WHERE ID_HISTORICO_TRANSACAO_CARTAO ="
                                  " (SELECT MAX(ID_HISTORICO_TRANSACAO_CARTAO) FROM KAVRO_VEN.HISTORICO_TRANSACAO_CARTAO)")
                       .arg(QLatin1String(coluna));
        q.open();
        return q.fieldByName("D").asDateTime();
    }
    // Takes the newest log row by key, so a test must make its call just before asking.
    QString ultimaSituacaoLog()
    {
        return linhas("SELECT SITUACAO FROM KAVRO_MAT.INTEGRACAO_LOG WHERE ID_INTEGRACAO_LOG ="
                      " (SELECT MAX(ID_INTEGRACAO_LOG) FROM KAVRO_MAT.INTEGRACAO_LOG)")
            .value(0);
    }

private:
    // Held by pointer so that the clock changes only once SetUp has passed the skip check, and can
    // be released ahead of the base fixture.
    std::unique_ptr<ScopedWorkstationClock> relogio_;
    int historicos_ = 0;
};

// The whole body is compared as text, so the order of the members counts. The name is cut to 20
// characters ("PICANHA BOVINA RESFR"), 12.5 kg becomes the weight 12500 and the pre-authorised
// 1500 becomes the price 150000. The %1 takes the one member that creation sends and an update
// does not.
const QString kDocumentoLinkCielo =
    R"J({"Type":"Asset","name":"Pedido (81001)","description":"PICANHA BOVINA RESFR - 12,500(KG) - R$ 1.373,75|",%1)J"
    R"J("price":"150000","weight":"12500","shipping":{"type":"Free"},"SoftDescriptor":"Pedido81001"})J";

// Runs the eight operations along their successful path, each from the same starting order. Every
// case expects exactly one request and exactly one new history row.
TEST_P(CieloCheckoutDb, EachOperationAsTheServiceReceivesItAndWhatItsReplyLeaves)
{
    // Creation, update and query share this reply. Its id differs from the order's LNK-1, so
    // finding LNK-2 afterwards proves that the link was taken from the reply.
    const QByteArray link = R"({"id":"LNK-2","shortUrl":"https://cielo.example/x2","price":"150000",)"
                            R"("expirationDate":"2026-04-20T12:00:00.000Z"})";
    // The amount comes from the cart's items, here 149990, which differs from the 150000 sent
    // earlier; the history row must carry the service's figure.
    const QByteArray pagoPorNumero = R"({"cart":{"items":[{"unitPrice":149990}]},"payment":{"createdDate":"2026-04-14T08:00:00Z",)"
                                     R"("finishedDate":"2026-04-14T08:01:00Z","status":"Paid","authorizationCode":"A77","brand":"Visa"}})";
    // This reply brings an order number of its own, ORD-10, which has to replace ORD-9 in the
    // order. "Authorized" is recorded as status 7, while "Paid" in the reply above is recorded as
    // 2.
    const QByteArray pagosDoLink = R"({"orders":[{"orderNumber":"ORD-10","payment":{"createdDate":"2026-04-14T08:00:00Z",)"
                                   R"("status":"Authorized","price":"150000"}}]})";
    // In the expected order text the last two places are SITUACAO and CARTAO_SITUACAO. Only the
    // link operations and the payments of the link change the first; payment by order number,
    // capture and void leave it at D and move just the card's status.
    const struct {
        const char* nome;
        OperacaoCielo operacao;
        QByteArray metodo;
        QString caminho;
        QByteArray resposta;
        QString corpo;      // as sent, for POST and PUT
        QString pedido;
        QString historico;
    } casos[] = {
        {"create", &TCieloCheckout::CriarLinkPagamento, "POST", "/api/public/v1/products", link,
         kDocumentoLinkCielo.arg(R"("showDescription":"true",)"), "LNK-2|https://cielo.example/x2|ORD-9|E|P",
         "A|150000|1|https://cielo.example/x2||"},
        {"update", &TCieloCheckout::AtualizarLinkPagamento, "PUT", kRotaLinks + "LNK-1", link, kDocumentoLinkCielo.arg(QString()),
         "LNK-2|https://cielo.example/x2|ORD-9|E|P", "A|150000|1|https://cielo.example/x2||"},
        {"query", &TCieloCheckout::ConsultarLinkPagamento, "GET", kRotaLinks + "LNK-1", link, {}, "LNK-2|https://cielo.example/x2|ORD-9|E|P",
         "A|150000|1|https://cielo.example/x2||"},
        {"delete", &TCieloCheckout::ExcluirLinkPagamento, "DELETE", kRotaLinks + "LNK-1", "", {}, "||ORD-9|D|C", "C||5|||"},
        {"payments of the link", &TCieloCheckout::ConsultarPagamentoIDLink, "GET", kRotaLinks + "LNK-1/payments", pagosDoLink, {},
         "LNK-1||ORD-10|A|A", "P|150000|7|||"},
        {"payment by order number", &TCieloCheckout::ConsultarPagamentoCheckoutOrderNumber, "GET", kRotaPedidos + "ORD-9",
         pagoPorNumero, {}, "LNK-1||ORD-9|D|A", "F|149990|2||Visa|A77"},
        {"capture", &TCieloCheckout::CapturarTransacao, "PUT", kRotaPedidos + "ORD-9/capture", R"({"status":2})", "{}",
         "LNK-1||ORD-9|D|A", "V|150000|2|||"},
        {"void", &TCieloCheckout::CancelarTransacao, "PUT", kRotaPedidos + "ORD-9/void", R"({"status":5})", "{}", "LNK-1||ORD-9|D|C",
         "C|150000|5|||"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // A previous case may have replaced or cleared the link, and the paths below are built on
        // LNK-1 and ORD-9, so both are put back each time.
        exec("UPDATE KAVRO_VEN.PEDIDO SET ID_LINK = 'LNK-1', URL_LINK = NULL, ORDER_NUMBER_LINK = 'ORD-9', SITUACAO = 'D',"
             " CARTAO_SITUACAO = NULL WHERE SEQUENCIAL_PEDIDO = 8101");
        exec("DELETE FROM KAVRO_VEN.HISTORICO_TRANSACAO_CARTAO");
        // Capture and void get their amount from this earlier event: 1500 here gives the 150000 in
        // their history rows, though their replies carry only a status.
        historicoAnterior("A", 1500);
        servidor().limpaPedidos();
        responde(c.metodo, c.caminho, 200, c.resposta);
        QString retorno;
        EXPECT_EQ(chama(c.operacao, &retorno), QStringLiteral("OK"));
        EXPECT_EQ(retorno, QString::fromUtf8(c.resposta));
        const auto pedidos = servidor().pedidos();
        // One request also means that the token was not renewed. It is an ASSERT because the lines
        // after it index the first element.
        ASSERT_EQ(pedidos.size(), 1u);
        EXPECT_EQ(pedidos[0].metodo, c.metodo);
        EXPECT_EQ(pedidos[0].caminho, c.caminho);
        EXPECT_EQ(pedidos[0].cabecalho("Authorization"), "Bearer " + kTokenCielo.toUtf8());
        if (!c.corpo.isEmpty()) {
            EXPECT_EQ(QString::fromUtf8(pedidos[0].corpo), c.corpo);
        }
        EXPECT_EQ(pedido(), c.pedido);
        EXPECT_EQ(historico(), QStringList{c.historico});
        EXPECT_EQ(ultimaSituacaoLog(), QStringLiteral("Integração Concluida"));
    }
    // the link's validity as the service gave it, in UTC; the token stayed as it was
    EXPECT_EQ(linhas("SELECT TOKEN FROM KAVRO_MAT.INTEGRACAO_API"), QStringList{kTokenCielo});
    EXPECT_FALSE(textosLog().contains(kTokenCielo));
}

// Each case starts from the same order, bends one thing through prepara and states what was
// returned, sent and stored. Titles stand for the invoiced total and the earlier event for the
// amount sent. With 0.99 sent and 1 invoiced the capture is refused: in cents that is 99 against
// 100, and compared as text "99" would come out as the larger. The status may arrive as a number
// or as a string, and "pAiD" counts as paid.
TEST_P(CieloCheckoutDb, EdgeCasesOfAmountsStatusesAndConfiguration)
{
    const struct {
        const char* nome;
        // Runs after the common reset, otherwise the reset would undo it. What the reset does not
        // restore stays changed: the case that deletes the ExcluirLinkPagamento resource leaves it
        // missing for the cases after it, so none of those may delete a link.
        std::function<void()> prepara;
        OperacaoCielo operacao;
        QByteArray metodo;
        QString rota;
        // A 404 on the payments of a link has two readings. With no authorisation in force the
        // link counts as expired: the result is OK, both statuses become C and a row with status 4
        // is added. With one valid until 2999 the 404 is returned as an error and nothing changes.
        int status;
        QByteArray resposta;
        // "OK" does not imply a change: a pending payment returns it and writes nothing. A refused
        // capture answers 200 from the service but yields an error text, because the status in the
        // body is what decides.
        QString resultado;
        // Zero where a check fails before the call: no link (a single blank counts as none), no
        // order number, a wrong charge kind, a transaction already cancelled. Deletion without its
        // resource also sends nothing, yet it clears the link and records the cancellation.
        int enviados;
        // Filled only when the invoice is below the amount sent: 1000 + 499.90 gives "149990"
        // against 150000. With equal amounts, or no titles at all, the capture goes out without
        // the parameter.
        QString consulta;    // the amount parameter the service received
        QString pedido;
        QStringList historico;
    } casos[] = {
        {"invoiced below sent", [&] { historicoAnterior("F", 1500); titulo(8101, 1000); titulo(8102, 499.90); },
         &TCieloCheckout::CapturarTransacao, "PUT", kRotaPedidos + "ORD-9/capture", 200, R"({"status":2})", "OK", 1, "149990",
         "LNK-1||ORD-9|D|A", {"V|149990|2|||"}},
        {"equal amounts", [&] { historicoAnterior("F", 1500); titulo(8101, 1500); }, &TCieloCheckout::CapturarTransacao, "PUT",
         kRotaPedidos + "ORD-9/capture", 200, R"({"status":"2"})", "OK", 1, "", "LNK-1||ORD-9|D|A", {"V|150000|2|||"}},
        {"invoiced above sent, compared as numbers", [&] { historicoAnterior("F", 0.99); titulo(8101, 1); },
         &TCieloCheckout::CapturarTransacao, "PUT", kRotaPedidos + "ORD-9/capture", 200, R"({"status":2})",
         "O Valor Total da Nota Fiscal é maior que o Valor enviado para Pagamento Cartão de Crédito, Verifique.", 0, "",
         "LNK-1||ORD-9|D|", {}},
        {"capture refused", [&] { historicoAnterior("F", 1500); }, &TCieloCheckout::CapturarTransacao, "PUT",
         kRotaPedidos + "ORD-9/capture", 200, R"({"status":3})", "Erro ao capturar a transação: Transação não autorizada", 1, "",
         "LNK-1||ORD-9|D|", {}},
        {"void", [&] { historicoAnterior("F", 1500); }, &TCieloCheckout::CancelarTransacao, "PUT", kRotaPedidos + "ORD-9/void", 200,
         R"({"status":5})", "OK", 1, "", "LNK-1||ORD-9|D|C", {"C|150000|5|||"}},
        {"void of a cancelled transaction", [&] { exec("UPDATE KAVRO_VEN.PEDIDO SET CARTAO_SITUACAO = 'C'"); },
         &TCieloCheckout::CancelarTransacao, "PUT", kRotaPedidos + "ORD-9/void", 200, R"({"status":5})",
         "A Transação já está cancelado no sistema Cielo, Verifique.", 0, "", "LNK-1||ORD-9|D|C", {}},
        {"paid in any case", [] {}, &TCieloCheckout::ConsultarPagamentoCheckoutOrderNumber, "GET", kRotaPedidos + "ORD-9", 200,
         R"({"cart":{"items":[]},"payment":{"createdDate":"2026-04-14T08:00:00Z","finishedDate":"2026-04-14T08:00:00Z","status":"pAiD"}})",
         "OK", 1, "", "LNK-1||ORD-9|D|A", {"F|0|2|||"}},
        {"pending", [] {}, &TCieloCheckout::ConsultarPagamentoCheckoutOrderNumber, "GET", kRotaPedidos + "ORD-9", 200,
         R"({"cart":{"items":[{"unitPrice":"100"}]},"payment":{"status":"Pending"}})", "OK", 1, "", "LNK-1||ORD-9|D|", {}},
        {"link expired at the service", [] {}, &TCieloCheckout::ConsultarPagamentoIDLink, "GET", kRotaLinks + "LNK-1/payments", 404,
         "", "OK", 1, "", "LNK-1||ORD-9|C|C", {"C|0|4|||"}},
        {"link not found while its authorisation holds",
         [&] { historicoAnterior("A", 1500, QStringLiteral("'2999-01-01 00:00:00'")); }, &TCieloCheckout::ConsultarPagamentoIDLink,
         "GET", kRotaLinks + "LNK-1/payments", 404, "", R"({"errorCode":"404","status":"Erro","message":"Erro ao executar "})", 1, "",
         "LNK-1||ORD-9|D|", {}},
        {"no link", [&] { exec("UPDATE KAVRO_VEN.PEDIDO SET ID_LINK = ' '"); }, &TCieloCheckout::ConsultarLinkPagamento, "GET",
         kRotaLinks + "LNK-1", 200, "{}", "ID Link Checkout Cielo não localizado, Verifique.", 0, "", " ||ORD-9|D|", {}},
        {"no order number", [&] { exec("UPDATE KAVRO_VEN.PEDIDO SET ORDER_NUMBER_LINK = NULL"); },
         &TCieloCheckout::CapturarTransacao, "PUT", kRotaPedidos + "ORD-9/capture", 200, "{}",
         "Order Number Link não gerado para o pedido, Verifique.", 0, "", "LNK-1|||D|", {}},
        {"charge kind not by link", [&] { exec("UPDATE KAVRO_FIN.ESPECIE_COBRANCA SET TIPO_INTEGRACAO_API = 2"); },
         &TCieloCheckout::ConsultarLinkPagamento, "GET", kRotaLinks + "LNK-1", 200, "{}",
         "Espécie de Cobrança não configurada para Checkout Cielo, Verifique.", 0, "", "LNK-1||ORD-9|D|", {}},
        {"deletion without its resource", [&] { exec("DELETE FROM KAVRO_MAT.INTEGRACAO_RECURSO WHERE NOME_RECURSO = 'ExcluirLinkPagamento'"); },
         &TCieloCheckout::ExcluirLinkPagamento, "DELETE", kRotaLinks + "LNK-1", 200, "{}", "OK", 0, "", "||ORD-9|D|C", {"C||5|||"}},
        {"query without its resource", [&] { exec("UPDATE KAVRO_MAT.INTEGRACAO_API SET URL = NULL"); },
         &TCieloCheckout::ConsultarLinkPagamento, "GET", kRotaLinks + "LNK-1", 200, "{}", "Retorno da API vazio. Por favor verifique.", 0,
         "", "LNK-1||ORD-9|D|", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("UPDATE KAVRO_VEN.PEDIDO SET ID_LINK = 'LNK-1', URL_LINK = NULL, ORDER_NUMBER_LINK = 'ORD-9', SITUACAO = 'D',"
             " CARTAO_SITUACAO = NULL");
        // Brings back the address that a case may have set to NULL; without it the client has
        // nowhere to send to.
        exec(QStringLiteral("UPDATE KAVRO_MAT.INTEGRACAO_API SET URL = '%1'").arg(servidor().url()));
        exec("UPDATE KAVRO_FIN.ESPECIE_COBRANCA SET TIPO_INTEGRACAO_API = 1");
        exec("DELETE FROM KAVRO_VEN.HISTORICO_TRANSACAO_CARTAO");
        // The relations go before the titles they point to.
        exec("DELETE FROM KAVRO_FIN.RELACIONAMENTO_TITULO_RECEBER");
        exec("DELETE FROM KAVRO_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER > 8100");
        c.prepara();
        // Cleared after prepara and just before the call, so the log read at the end can only hold
        // what this call wrote.
        exec("DELETE FROM KAVRO_MAT.INTEGRACAO_LOG");
        servidor().limpaPedidos();
        responde(c.metodo, c.rota, c.status, c.resposta);
        EXPECT_EQ(chama(c.operacao), c.resultado);
        const auto pedidos = servidor().pedidos();
        ASSERT_EQ(int(pedidos.size()), c.enviados);
        if (c.enviados) {
            EXPECT_EQ(pedidos[0].consulta.value(QStringLiteral("amount")), c.consulta);
        }
        EXPECT_EQ(pedido(), c.pedido);
        EXPECT_EQ(historico(), c.historico);
        // The log is checked only for calls that were sent and answered 200; for the 404 cases
        // this test makes no statement about it.
        if (c.enviados && c.status == 200) {
            EXPECT_EQ(ultimaSituacaoLog(), QStringLiteral("Integração Concluida"));
        }
    }
}

// The two calls depend on each other: the creation stores L9 in the order, and the update then
// goes to that link's path. The price is a plain number here and a string in other replies; both
// are accepted.
TEST_P(CieloCheckoutDb, ALinkWithoutExpirationHoldsFifteenDaysAndItsDateIsReadInUtc)
{
    exec("UPDATE KAVRO_VEN.PEDIDO SET ID_LINK = NULL");
    responde("POST", QStringLiteral("/api/public/v1/products"), 201, R"({"id":"L9","shortUrl":"u9","price":100})");
    ASSERT_EQ(chama(&TCieloCheckout::CriarLinkPagamento), QStringLiteral("OK"));
    // The reply has no expirationDate, so the validity is the held clock plus fifteen days: 14
    // April 09:05:07 becomes 29 April 09:05:07.
    EXPECT_EQ(segundos(dataHistorico("VIGENCIA_AUTORIZACAO")), QStringLiteral("2026-04-29 09:05:07"));
    responde("PUT", kRotaLinks + "L9", 200, R"({"id":"L9","shortUrl":"u9","price":100,"expirationDate":"2026-04-20T12:00:00-03:00"})");
    ASSERT_EQ(chama(&TCieloCheckout::AtualizarLinkPagamento), QStringLiteral("OK"));
    // 12:00 at offset -03:00 is stored as 15:00, its UTC time.
    EXPECT_EQ(segundos(dataHistorico("VIGENCIA_AUTORIZACAO")), QStringLiteral("2026-04-20 15:00:00"));
}

// A NULL validity counts as expired. The operation then sends two requests, the renewal and its
// own, and the second must already carry the new token.
TEST_P(CieloCheckoutDb, AnExpiredTokenIsRenewedFirstAndLeavesNoTraceInTheLog)
{
    exec("UPDATE KAVRO_MAT.INTEGRACAO_API SET VALIDADE_TOKEN = NULL");
    const QString novo = QStringLiteral("tok-renovado-555");
    responde("POST", QStringLiteral("/api/public/v2/token"), 201,
             QStringLiteral(R"({"access_token":"%1","token_type":"bearer","expires_in":"1200"})").arg(novo).toUtf8());
    responde("GET", kRotaLinks + "LNK-1", 200, R"({"id":"LNK-1","shortUrl":"u1","price":"150000"})");
    ASSERT_EQ(chama(&TCieloCheckout::ConsultarLinkPagamento), QStringLiteral("OK"));
    const auto pedidos = servidor().pedidos();
    ASSERT_EQ(pedidos.size(), 2u);
    EXPECT_EQ(pedidos[0].caminho, QStringLiteral("/api/public/v2/token"));
    // The renewal identifies itself with the stored user and password, and not with the old token;
    // its body is an empty JSON object.
    EXPECT_EQ(pedidos[0].usuario, QStringLiteral("loja"));
    EXPECT_EQ(pedidos[0].senha, kSenhaCielo);
    EXPECT_EQ(pedidos[0].corpo, QByteArray("{}"));
    EXPECT_EQ(pedidos[1].cabecalho("Authorization"), "Bearer " + novo.toUtf8());
    db::Query q(db());
    q.sql() << "SELECT TOKEN, VALIDADE_TOKEN FROM KAVRO_MAT.INTEGRACAO_API";
    q.open();
    EXPECT_EQ(q.fieldByName("TOKEN").asString(), novo);
    // The new validity is the held clock plus expires_in: 1200 seconds are 20 minutes, so 09:05:07
    // becomes 09:25:07. The value arrives as a string here and as a number in the next test.
    EXPECT_EQ(segundos(q.fieldByName("VALIDADE_TOKEN").asDateTime()), QStringLiteral("2026-04-14 09:25:07"));
    EXPECT_EQ(linhasLog().size(), 1);   // the operation's call only
    EXPECT_FALSE(textosLog().contains(novo));
    EXPECT_FALSE(textosLog().contains(kSenhaCielo));

    // the renewal refused, or its resource not configured: nothing sent
    for (const char* caso : {"refused", "not configured"}) {
        SCOPED_TRACE(caso);
        exec("UPDATE KAVRO_MAT.INTEGRACAO_API SET VALIDADE_TOKEN = NULL");
        if (QLatin1String(caso) == QLatin1String("refused"))
            responde("POST", QStringLiteral("/api/public/v2/token"), 401, R"({"error":"invalid_client"})");
        else
            exec("DELETE FROM KAVRO_MAT.INTEGRACAO_RECURSO WHERE NOME_RECURSO = 'Token'");
        servidor().limpaPedidos();
        EXPECT_EQ(chama(&TCieloCheckout::ConsultarLinkPagamento), QStringLiteral("Falha ao gerar novo token."));
        const auto enviados = servidor().pedidos();
        // The refused renewal is itself one request; without the resource there is none. In both
        // cases the operation's own request must be absent.
        EXPECT_EQ(enviados.size(), QLatin1String(caso) == QLatin1String("refused") ? 1u : 0u);
    }
}

// The renewal takes place while the caller has a transaction open with a write in it. The
// operation must send the token just stored, not the one the row held before.
TEST_P(CieloCheckoutDb, ATokenRenewedInsideTheCallersTransactionIsTheOneSent)
{
    exec("UPDATE KAVRO_MAT.INTEGRACAO_API SET VALIDADE_TOKEN = NULL");
    responde("POST", QStringLiteral("/api/public/v2/token"), 200, R"({"access_token":"tok-na-transacao","expires_in":60})");
    responde("GET", kRotaLinks + "LNK-1", 200, R"({"id":"LNK-1","shortUrl":"u1","price":"150000"})");
    {
        db::Transaction t(db());
        exec("INSERT INTO KAVRO_VEN.CONDICAO_PAGAMENTO (CODIGO_CONDICAO_PAGAMENTO, DESCRICAO) VALUES (8198, 'do chamador')");
        EXPECT_EQ(chama(&TCieloCheckout::ConsultarLinkPagamento), QStringLiteral("OK"));
        t.rollback();
    }
    const auto pedidos = servidor().pedidos();
    ASSERT_EQ(pedidos.size(), 2u);
    EXPECT_EQ(pedidos[1].cabecalho("Authorization"), QByteArray("Bearer tok-na-transacao"));
    // The caller rolled back, yet the token is still there, so it was not written as part of the
    // caller's transaction.
    EXPECT_EQ(linhas("SELECT TOKEN FROM KAVRO_MAT.INTEGRACAO_API"), QStringList{"tok-na-transacao"});
}

// The replies come with status 201, so only their content can stop the handler. Each fails at a
// later point than the one before; in the last, id, URL and price are readable and just the date
// is not. Nothing may be stored until the whole reply has been read.
TEST_P(CieloCheckoutDb, RepliesThatCannotBeReadWriteNothing)
{
    exec("UPDATE KAVRO_VEN.PEDIDO SET ID_LINK = NULL");
    const struct {
        const char* nome;
        QByteArray resposta;
        QString mensagem;
    } casos[] = {
        {"not JSON", "<html>erro</html>", "O retorno do checkout não é um objeto JSON válido."},
        {"a member missing", R"({"id":"L1","price":"100"})", "O retorno do checkout não traz o campo \"shortUrl\"."},
        {"a price that is no integer", R"({"id":"L1","shortUrl":"u","price":"12,5"})",
         "\"12,5\" não é um valor inteiro válido (campo \"price\")."},
        {"a date that is no date", R"({"id":"L1","shortUrl":"u","price":"1","expirationDate":"amanhã"})",
         "\"amanhã\" não é uma data e hora ISO 8601 válida."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        responde("POST", QStringLiteral("/api/public/v1/products"), 201, c.resposta);
        QString retorno;
        EXPECT_EQ(chama(&TCieloCheckout::CriarLinkPagamento, &retorno), c.mensagem);
        // The raw reply is handed back even when it cannot be read, so the caller can see what the
        // service answered.
        EXPECT_EQ(retorno, QString::fromUtf8(c.resposta));
        // The order is not reset between the cases, so a write left by one of them would also fail
        // the next.
        EXPECT_EQ(pedido(), QStringLiteral("||ORD-9|D|"));
        EXPECT_TRUE(historico().isEmpty());
    }
}

// The client updates the order and adds a history row for one reply. The row is made to fail on a
// duplicate key, and the order's update must go with it.
TEST_P(CieloCheckoutDb, AHistoryRowTheDatabaseRefusesLeavesTheOrderAsItWas)
{
    // the key the client will draw is taken already
    const double proxima = db::nextSequenceValue(db(), QStringLiteral("KAVRO_VEN.SQ_HISTORICO_TRANSACAO_CARTAO")) + 1;
    // The blocking row belongs to order 8199, which keeps it out of the count for 8101 below. The
    // number is formatted without decimals or exponent because the sequence value is a double.
    exec(QStringLiteral("INSERT INTO KAVRO_VEN.HISTORICO_TRANSACAO_CARTAO (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO, OPERACAO)"
                        " VALUES (%1, 8199, 'X')")
             .arg(proxima, 0, 'f', 0));
    responde("GET", kRotaLinks + "LNK-1/payments", 200,
             R"({"orders":[{"orderNumber":"ORD-10","payment":{"createdDate":"2026-04-14T08:00:00Z","status":"Paid","price":"1"}}]})");
    const QString resultado = chama(&TCieloCheckout::ConsultarPagamentoIDLink);
    // The error text comes from the database and may differ between them, so it is only required
    // to be something other than OK and not empty.
    EXPECT_NE(resultado, QStringLiteral("OK"));
    EXPECT_FALSE(resultado.isEmpty());
    // ORD-10 or a status A here would mean that the order was saved without its history.
    EXPECT_EQ(pedido(), QStringLiteral("LNK-1||ORD-9|D|"));
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_VEN.HISTORICO_TRANSACAO_CARTAO WHERE SEQUENCIAL_PEDIDO = 8101"), QStringList{"0"});
}

// The link already exists at the service once the call returns, so its record must not disappear
// when the caller gives up its own work.
TEST_P(CieloCheckoutDb, TheClientsWritesStayWhenTheCallersTransactionRollsBack)
{
    exec("UPDATE KAVRO_VEN.PEDIDO SET ID_LINK = NULL");
    responde("POST", QStringLiteral("/api/public/v1/products"), 201, R"({"id":"L5","shortUrl":"u5","price":"150000"})");
    {
        db::Transaction t(db());
        exec("INSERT INTO KAVRO_VEN.CONDICAO_PAGAMENTO (CODIGO_CONDICAO_PAGAMENTO, DESCRICAO) VALUES (8199, 'do chamador')");
        EXPECT_EQ(chama(&TCieloCheckout::CriarLinkPagamento), QStringLiteral("OK"));
        t.rollback();
    }
    // Confirms that the rollback really took the caller's row away; otherwise the checks below
    // would prove nothing.
    EXPECT_TRUE(linhas("SELECT DESCRICAO FROM KAVRO_VEN.CONDICAO_PAGAMENTO WHERE CODIGO_CONDICAO_PAGAMENTO = 8199").isEmpty());
    EXPECT_EQ(linhasLog().size(), 1);
    EXPECT_EQ(pedido(), QStringLiteral("L5|u5|ORD-9|E|P"));
    EXPECT_EQ(historico(), QStringList{QStringLiteral("A|150000|1|u5||")});
}

// Text that is not a number is answered as an order not found. The return text is emptied even
// then, so "antes" from before the call does not pass for a reply.
TEST_P(CieloCheckoutDb, AnOrderThatDoesNotExistOrNoDatabase)
{
    TCieloCheckout cliente(host());
    QString r = QStringLiteral("antes");
    EXPECT_EQ(cliente.CapturarTransacao(QStringLiteral("abc"), r), QStringLiteral("Pedido não foi encontrado, Verifique."));
    EXPECT_TRUE(r.isEmpty());
    // The same client worked with the database a moment ago; with the parameters gone the next
    // call fails, so it needs them at each call.
    host().params().clear();
    EXPECT_EQ(cliente.CapturarTransacao(QStringLiteral("8101"), r), QStringLiteral("Não foi possível conectar ao banco de dados."));
    EXPECT_TRUE(servidor().pedidos().empty());
}

// Checks the order as it is read, before a request is built from it, using the demo data that the
// migrations bring when called with true.
TEST_P(CieloCheckoutDb, TheDemoOrderIsReadAsTheLinkWouldCarryItAndNothingIsSent)
{
    db::migrate(db(), db::embeddedMigrations(true));
    const std::optional<TPedido> p = abrePedidoCheckout(db(), 4101);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->TIPO_INTEGRACAO_API, 1);
    EXPECT_EQ(p->ID_INTEGRACAO_API, QStringLiteral("410"));
    // Amounts are texts in cents and the weight is in grams: 10 kg + 50 kg gives 60000. The total
    // 1357.62 is not the sum of the item lines, 699.00 + 535.20 = 1234.20, so the two must not be
    // taken for one another. Without earlier card events or titles the sent and invoiced amounts
    // read "0".
    EXPECT_EQ(QStringList({p->VALOR_TOTAL, p->VALOR_ENVIADO, p->VALOR_TOTAL_NOTA, p->PESO}),
              QStringList({"135762", "0", "0", "60000"}));
    // Each name takes exactly 20 characters: the longer one is cut and "CAIXA DE COSTELA" is
    // padded with four blanks.
    EXPECT_EQ(p->DESCRICAO_PRODUTOS,
              QStringLiteral("PICANHA BOVINA RESFR - 10,000(KG) - R$ 699,00|CAIXA DE COSTELA     - 50,000(KG) - R$ 535,20|"));
    TCieloCheckout cliente(host());
    QString retorno;
    // An operation that sends nothing reports an empty reply instead of OK, so a missing call
    // cannot be taken for a created link.
    EXPECT_EQ(cliente.CriarLinkPagamento(QStringLiteral("4101"), retorno), QStringLiteral("Retorno da API vazio. Por favor verifique."));
    EXPECT_TRUE(servidor().pedidos().empty());
}

// Tests written with TEST_P need their suite instantiated with parameters before they run, so the
// fixture is named here after the last of them.
KAVRO_DB_TEST_SUITE(CieloCheckoutDb);

} // namespace
