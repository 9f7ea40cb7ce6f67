// The Ravex route planner of the trip-monitoring form against a fake Ravex on 127.0.0.1: the
// registers and the order with its items as recorded exchanges (method, address, bearer token, body
// member by member, stored id and log row), the failure styles against every kind of failed reply,
// the route import with its edge cases and its units of work, and the routing cancellation.
#include "IntegracaoTestSupport.h"
#include "core/U_KAVRO_Sessao.h"
#include "integrations/U_IntegracaoMonitoramentoViagens.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"

#include <QTextEdit>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {
namespace ravexroteirizador {

using namespace kavro;
using namespace kavro::integrations;

// Drives the form's Ravex operations from end to end: a test seeds rows and canned replies, calls
// a button handler or a single operation, and checks the requests received, the ids stored, the
// log rows and the memo lines. RavexRoteirizadorDb prepares the API record, its resources and a
// base client, order and vehicle; RavexRotasDb adds orders and builders for route replies. The
// login reply in SetUp issues the token compared here. Button handlers log in themselves, while
// tests of a single operation log in first. A path can be given a new reply during a test, and the
// latest one then answers.
const QByteArray kBearerRavex = "Bearer rx-token-92";

test::RespostaHttp jsonRavex(int status, const QByteArray& corpo) { return test::respostaJson(status, corpo); }

// The real form with test access only: it reads the memo as lines and opens the two vehicle
// queries without going through a button.
class FormularioRavex : public TF_IntegracaoMonitoramentoViagens {
public:
    QStringList linhas() const
    {
        const QString texto = memoRetorno->toPlainText();
        // Splitting an empty text would give one empty line, so an empty memo becomes an empty
        // list. A caller that uses last() needs at least one line.
        return texto.isEmpty() ? QStringList() : texto.split('\n');
    }
    void abreVeiculo(double equipamento)
    {
        // Each query is closed first, because a new parameter value takes effect only when the
        // query is opened again.
        for (db::Query* q : {&Q_TipoVeiculo, &Q_Veiculo}) {
            q->close();
            q->paramByName(QStringLiteral("CODIGO_EQUIPAMENTO")).setAsFloat(equipamento);
            q->open();
        }
    }
};

class RavexRoteirizadorDb : public test::IntegracaoDbTest {
protected:
    void SetUp() override
    {
        test::IntegracaoDbTest::SetUp();
        if (IsSkipped())
            return;
        // The service is global and is given the address of a member, so TearDown has to reset it
        // before the fixture is destroyed. Questions without a scripted answer get Yes.
        ui::setDialogService(&dialogos_);
        dialogos_.setDefaultAnswer(ui::Button::Yes);
        // Five seconds leaves room for ordinary replies; the failure test lowers the limit to
        // force a timeout and puts it back.
        setSetting(QStringLiteral("integracoes/tempo_limite_s"), 5);
        db::Query a(db());
        a.sql() << "INSERT INTO KAVRO_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA)"
                << " VALUES (92, 'Ravex', :URL, 'frigo', 'S3nha-Ravex')";
        a.paramByName("URL").setAsString(servidor().url());
        a.execSql();
        // Each pair is a resource name and its path. A word after a colon is filled in by the
        // operation, so the city path becomes /estados/UF-MT/cidades/ and the city's name. A path
        // ending in a slash gets an id behind it, as in /veiculos/VE-601, and "/rotas?" gets the
        // dates of the window.
        const char* recursos[][2] = {
            {"Authenticate", "/token"},
            {"enviarGrupoReferencia", "/grupos"},
            {"enviarPontoReferencia", "/pontos"},
            {"alterarPontoReferencia", "/pontos/"},
            {"obterEstado", "/estados/:sigla/:pais"},
            {"obterCidade", "/estados/:estadoId/cidades/:nome"},
            {"enviarProdutos", "/produtos"},
            {"enviarTipoVeiculo", "/tipos"},
            {"localizarTransportadora", "/transportadoras/"},
            {"enviarVeiculo", "/veiculos"},
            {"alterarVeiculo", "/veiculos/"},
            {"enviarPedido", "/pedidos"},
            {"enviarItensPedido", "/pedidos/:id_pedido/itens"},
            {"obterRotas", "/rotas?"},
            {"obterItensRota", "/rotas/:id_rota/itens"},
            {"cancelarRota", "/roteiros/:roteiro_integracao_ravex/cancelar"},
            {"cancelarPedido", "/roteiros/:roteiro_integracao_ravex/pedidos"},
        };
        // Ids follow the array order, which makes "Authenticate" 9201. The failure test updates it
        // by that number, so it has to stay first.
        int id = 9201;
        // Only obterRotas starts with a pointer, the beginning of its first import window; the
        // other resources get NULL.
        for (const auto& [nome, caminho] : recursos)
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO,"
                                " STORED_PROCEDURE, PONTEIRO_INTEGRACAO) VALUES (%1, 92, '%2', '%3', %4)")
                     .arg(id++)
                     .arg(QLatin1String(nome), QLatin1String(caminho),
                          QLatin1String(nome) == QLatin1String("obterRotas") ? QStringLiteral("'01/03/2026 06:00:00'") : QStringLiteral("NULL")));
        // Ties company 92 to the API record; 4321 is the value expected later as the order's
        // "unidadeId".
        exec("INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, LAYOUT_INTEGRACAO, ID_API_RAVEX, ID_EMPRESA_RAVEX) VALUES (92, 'X', 92, 4321)");
        servidor().rota("POST", QStringLiteral("/token"),
                        [](const test::PedidoHttp&) { return jsonRavex(200, "{\"access_token\":\"rx-token-92\"}"); });

        // a client with a type and a delivery place with its state; another order without one
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, FONE) VALUES (920, 'MERCADO', '(65) 3322-1100')");
        exec("INSERT INTO KAVRO_FIN.TIPO_CLIENTE (SEQUENCIAL_TIPO_CLIENTE, DESCRICAO_TIPO_CLIENTE) VALUES (5, 'VAREJO')");
        exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC, INSCRICAO_ESTADUAL, ENDERECO, NUMERO, BAIRRO, CEP, UF,"
             " CIDADE, ID_ENTIDADE, SEQUENCIAL_TIPO_CLIENTE, E_MAIL, CONTATO, LATITUDE, LONGITUDE)"
             " VALUES (921, 'Mercado Bom Preço Ltda', '12.345.678/0001-90', '131234567', 'Rua das Flores', '100', NULL, '78000-000',"
             " 'MT', 'Cuiabá', 920, 5, 'compras@bompreco.com.br', 'Ana', -15.5, -56.25)");
        // The place differs from the client on purpose: its own street and latitude, no number and
        // no longitude. A test can then tell member by member which row a value came from, as with
        // latitude -15.25 from the place and longitude -56.25 from the client.
        exec("INSERT INTO KAVRO_FIN.LOCAL_ENTREGA (SEQUENCIAL_LOCAL_ENTREGA, CODIGO_CLIENTE, ENDERECO, NUMERO, BAIRRO, CEP, UF, CIDADE,"
             " LATITUDE, LONGITUDE) VALUES (77, 921, 'Av. Brasil', NULL, 'Centro', '78100-100', 'MT', 'São José dos Quatro Marcos',"
             " -15.25, NULL)");
        // Order 9301 goes to delivery place 77 and 9302 has none, so the Ravex state and city ids
        // land on the place in one case and on the client in the other.
        pedido(9301, 921, "77");
        pedido(9302, 921, "NULL");
        exec("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, UNIDADE_MEDIDA_INDEA, PESO_LIQUIDO, PESO_BRUTO)"
             " VALUES (81, 1001, 'Picanha', 'KG', 1.5, 1.75)");
        exec("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, UNIDADE_MEDIDA_INDEA, PESO_LIQUIDO)"
             " VALUES (82, 1002, 'Linguiça', 'UN', 0.5)");
        // 10 kg, 4 units of 2.5 kg on average: 20 kg
        exec("INSERT INTO KAVRO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE,"
             " VALOR_UNITARIO, TIPO_UNIDADE) VALUES (93011, 9301, 81, 10, 45.5, 'k')");
        // Unit 'k' takes the quantity as kilograms and 'u' multiplies it by PESO_MEDIO_ESTOQUE.
        // The product's own 0.5 kg would give 4 x 0.5 = 2 and a total of 12 instead.
        exec("INSERT INTO KAVRO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE,"
             " VALOR_UNITARIO, TIPO_UNIDADE, PESO_MEDIO_ESTOQUE) VALUES (93012, 9301, 82, 4, 12, 'u', 2.5)");

        // a vehicle of a type (02: two axles) and an owner
        exec("INSERT INTO KAVRO_FRO.MODELO (ID_MODELO, DESCRICAO, TIPO_RODADO) VALUES (2, 'TOCO', '02')");
        exec("INSERT INTO KAVRO_FRO.TIPO_FROTA (CODIGO_TIPO, DESCRICAO, CAPACIDADE_M3, CAPACIDADE_KG) VALUES (7, 'TOCO', 45, 8000)");
        exec("INSERT INTO KAVRO_FRO.PROPRIETARIO (CODIGO_PROPRIETARIO, DESCRICAO, CNPJ_CPF) VALUES (8, 'Transportes Rápidos', '11222333000144')");
        exec("INSERT INTO KAVRO_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, CODIGO_EMPRESA, NUMERO_PLACA, ATIVO_INATIVO, ID_MODELO, CODIGO_TIPO,"
             " CODIGO_PROPRIETARIO, NUMERO_PATRIMONIO, TARA_KG) VALUES (601, 92, 'QWE1A23', 'A', 2, 7, 8, 'F-12', 7500)");
        // This vehicle shares type 7 but has a greater tare: the type must go out with 7900 and
        // vehicle 601 with its own 7500.
        exec("INSERT INTO KAVRO_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, CODIGO_EMPRESA, NUMERO_PLACA, ATIVO_INATIVO, ID_MODELO, CODIGO_TIPO,"
             " TARA_KG) VALUES (602, 92, 'RTY2B34', 'A', 2, 7, 7900)");
    }
    void TearDown() override
    {
        // The dialog service and the clock are both global, so they are put back here and cannot
        // leak into the next test.
        ui::setDialogService(nullptr);
        setWorkstationClock({});
        test::IntegracaoDbTest::TearDown();
    }

    // local is pasted into the statement as SQL text, so "NULL" gives a true null. empresa and
    // situacao let the route tests add another company's order and a cancelled one.
    void pedido(int numero, int cliente, const char* local, int empresa = 92, const char* situacao = "A")
    {
        db::Query q(db());
        q.sql() << QStringLiteral("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, SEQUENCIAL_LOCAL_ENTREGA,"
                                  " DATA_ENTREGA, DATA_EMISSAO, VALOR, OBSERVACAO, SITUACAO)"
                                  " VALUES (:N, :E, :C, %1, :ENTREGA, :EMISSAO, 1234.5, 'Entregar cedo', :S)")
                       .arg(QLatin1String(local));
        q.paramByName("N").setAsInteger(numero);
        q.paramByName("E").setAsInteger(empresa);
        q.paramByName("C").setAsInteger(cliente);
        // The hour is part of the check: 08:15 must reach the body unchanged.
        q.paramByName("ENTREGA").setAsDateTime(QDateTime(QDate(2026, 3, 4), QTime(8, 15)));
        q.paramByName("EMISSAO").setAsDateTime(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
        q.paramByName("S").setAsString(QLatin1String(situacao));
        q.execSql();
    }
    // The company is set before FormShow, which is called by hand because the window is never
    // shown. The form returned has not logged in yet.
    std::unique_ptr<FormularioRavex> formulario()
    {
        auto f = std::make_unique<FormularioRavex>();
        f->vCodigoEmpresa = 92;
        f->vSequencialRomaneio = 0;
        f->FormShow(nullptr);
        return f;
    }
    std::unique_ptr<FormularioRavex> autenticado()
    {
        auto f = formulario();
        // An ASSERT cannot be used in a function that returns a value, so a failed login is
        // reported here and the test goes on.
        EXPECT_TRUE(f->Autenticacao(92, QStringLiteral("Authenticate")));
        return f;
    }
    void responde(const char* metodo, const QString& caminho, int status, const QByteArray& corpo)
    {
        // status and corpo are captured by value, because the handler runs later, when the form
        // makes its request and these arguments are gone.
        servidor().rota(metodo, caminho, [status, corpo](const test::PedidoHttp&) { return jsonRavex(status, corpo); });
    }
    // caminho is the decoded path without the query string, so tests can pass the city with its
    // accent, or plain "/rotas".
    std::vector<test::PedidoHttp> pedidosEm(const QString& caminho)
    {
        std::vector<test::PedidoHttp> p;
        for (const test::PedidoHttp& x : servidor().pedidos())
            if (x.caminho == caminho)
                p.push_back(x);
        return p;
    }
    Json corpoEm(const QString& caminho, size_t i = 0)
    {
        const auto p = pedidosEm(caminho);
        // A request that never came gives a null value, and a body that is not JSON a discarded
        // one instead of an exception here; reading a member with at then fails the test.
        return p.size() > i ? Json::parse(p[i].corpo.toStdString(), nullptr, false) : Json();
    }
    // IDENTIFICADOR|CHAVE|SITUACAO of each log row of a resource, in id order
    QStringList logDe(const char* recurso)
    {
        // A log row holds only the resource's id, so the join is what lets a test ask by name.
        return linhas(QStringLiteral("SELECT l.IDENTIFICADOR, l.CHAVE, l.SITUACAO FROM KAVRO_MAT.INTEGRACAO_LOG l"
                                     "  JOIN KAVRO_MAT.INTEGRACAO_RECURSO r ON r.ID_INTEGRACAO_RECURSO = l.ID_INTEGRACAO_RECURSO"
                                     " WHERE r.NOME_RECURSO = '%1' ORDER BY l.ID_INTEGRACAO_LOG")
                          .arg(QLatin1String(recurso)));
    }
    static double numeroDe(const Json& j, const char* membro)
    {
        return j.contains(membro) && j.at(membro).is_string() ? QString::fromStdString(j.at(membro).get<std::string>()).toDouble() : -1;
    }

    ui::ScriptedDialogService dialogos_;
};

// Each step needs an id from an earlier one: the city path holds the state's id, the reference
// point holds those of the group and the city, the order holds the reference point's, and the item
// path holds the order's.
TEST_P(RavexRoteirizadorDb, EnviaPedidosRegistersTheClientAndProductsThenSendsTheOrderAndItsItems)
{
    responde("POST", QStringLiteral("/grupos"), 200, R"({"success":true,"data":"GR-5"})");
    responde("GET", QStringLiteral("/estados/MT/Brasil"), 200, R"({"success":true,"id":"UF-MT"})");
    responde("GET", QStringLiteral("/estados/UF-MT/cidades/São José dos Quatro Marcos"), 200, R"({"success":true,"id":"CID-9"})");
    responde("POST", QStringLiteral("/pontos"), 200, R"({"success":true,"data":"PR-921"})");
    // The reply is built from the code received, so PRD-1001 and PRD-1002 show that each id is
    // stored on the product it was given for.
    servidor().rota("POST", QStringLiteral("/produtos"), [](const test::PedidoHttp& p) {
        const Json j = Json::parse(p.corpo.toStdString());
        return jsonRavex(200, QByteArray("{\"success\":true,\"data\":\"PRD-") + QByteArray::fromStdString(j.at("codigo").get<std::string>()) + "\"}");
    });
    responde("POST", QStringLiteral("/pedidos"), 200, R"({"success":true,"data":"PED-9301"})");
    int item = 0;
    // The counter is captured by reference and grows with each call, so IT-1 and IT-2 on the rows
    // prove that the items are sent in key order.
    servidor().rota("POST", QStringLiteral("/pedidos/PED-9301/itens"), [&item](const test::PedidoHttp&) {
        return jsonRavex(200, "{\"success\":true,\"data\":\"IT-" + QByteArray::number(++item) + "\"}");
    });
    // The chosen orders reach the handler through this table. 9302 exists too but is not listed,
    // and so it is not sent.
    exec("INSERT INTO KAVRO.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 9301)");
    auto f = formulario();
    f->btnEnviaPedidosClick(nullptr);

    // every exchange carries the login's bearer token; the city's blanks and accent go percent-encoded
    for (const test::PedidoHttp& p : servidor().pedidos())
        if (p.caminho != QLatin1String("/token")) {
            // The login is left out because it is the request that obtains the token.
            EXPECT_EQ(p.cabecalho("Authorization"), kBearerRavex) << p.caminho.toStdString();
        }
    // The path contains UF-MT, so this request also shows that the state was asked for first,
    // which gives front() below its element.
    ASSERT_EQ(pedidosEm(QStringLiteral("/estados/UF-MT/cidades/São José dos Quatro Marcos")).size(), 1u) << f->linhas().join('\n').toStdString();
    EXPECT_EQ(pedidosEm(QStringLiteral("/estados/MT/Brasil")).front().metodo, QByteArray("GET"));

    EXPECT_EQ(corpoEm("/grupos").dump(), R"({"nome":"VAREJO"})");
    const Json ponto = corpoEm("/pontos");
    QStringList membros;
    for (auto it = ponto.begin(); it != ponto.end(); ++it)
        membros << QString::fromStdString(it.key());
    // The list follows the order of the members in the body, so one that is moved, renamed or
    // dropped fails here.
    EXPECT_EQ(membros, (QStringList{"codigo", "tipoPessoa", "cnPjCpf", "numeroIdentificacao", "nome", "telefone", "email", "contato",
                                    "endereco", "complemento", "bairro", "cep", "latitude", "longitude", "grupoReferenciaId", "cidadeId"}));
    EXPECT_EQ(ponto.at("tipoPessoa"), "F");   // also for a CNPJ
    EXPECT_EQ(ponto.at("cnPjCpf"), "12.345.678/0001-90");
    // The phone "(65) 3322-1100" and the postal code lose their signs, while the tax number above
    // keeps its own.
    EXPECT_EQ(ponto.at("telefone"), "6533221100");
    EXPECT_EQ(ponto.at("endereco"), "Av. Brasil");   // the delivery place's street, without a number
    EXPECT_EQ(ponto.at("bairro"), "Centro");
    EXPECT_EQ(ponto.at("cep"), "78100100");
    EXPECT_EQ(ponto.at("complemento"), "");
    EXPECT_DOUBLE_EQ(numeroDe(ponto, "latitude"), -15.25);
    EXPECT_DOUBLE_EQ(numeroDe(ponto, "longitude"), -56.25);   // the client's where the place has none
    EXPECT_EQ(ponto.at("grupoReferenciaId"), "GR-5");
    EXPECT_EQ(ponto.at("cidadeId"), "CID-9");

    const Json produto = corpoEm("/produtos");
    // The body carries the product's code, 1001, whereas the log rows further down use its key,
    // 81.
    EXPECT_EQ(produto.at("codigo"), "1001");
    EXPECT_EQ(produto.at("descricao"), "Picanha");
    EXPECT_EQ(produto.at("unidade"), "KG");
    EXPECT_DOUBLE_EQ(numeroDe(produto, "pesoBruto"), 1.75);
    EXPECT_EQ(pedidosEm("/produtos").size(), 2u);

    const Json ordem = corpoEm("/pedidos");
    EXPECT_EQ(ordem.at("numero"), "9301");
    EXPECT_EQ(ordem.at("estimativaEntrega"), "2026-03-04T08:15:00.000Z");
    EXPECT_EQ(ordem.at("dataPedido"), "2026-03-01T00:00:00.000Z");
    // Both weights are the sum over the items, written with two decimals; the product's gross
    // weight of 1.75 does not enter.
    EXPECT_EQ(ordem.at("pesoBruto"), "20.00");
    EXPECT_EQ(ordem.at("pesoLiquido"), "20.00");
    EXPECT_DOUBLE_EQ(numeroDe(ordem, "valorPedido"), 1234.5);
    EXPECT_EQ(ordem.at("observacoes"), "Entregar cedo");
    EXPECT_EQ(ordem.at("unidadeId"), "4321");
    EXPECT_EQ(ordem.at("pontoReferenciaId"), "PR-921");
    const Json primeiro = corpoEm("/pedidos/PED-9301/itens");
    EXPECT_DOUBLE_EQ(numeroDe(primeiro, "quantidade"), 10);
    EXPECT_DOUBLE_EQ(numeroDe(primeiro, "valorUnitario"), 45.5);
    EXPECT_EQ(primeiro.at("produtoId"), "PRD-1001");

    // the ids in their columns: the state and city on the delivery place, which has the state sent
    EXPECT_EQ(linhas("SELECT ID_INTEGRACAO_RAVEX FROM KAVRO_FIN.TIPO_CLIENTE"), QStringList{"GR-5"});
    EXPECT_EQ(linhas("SELECT ID_UF_RAVEX, ID_CIDADE_RAVEX FROM KAVRO_FIN.LOCAL_ENTREGA"), QStringList{"UF-MT|CID-9"});
    // The reference point's id goes to the client even though the address sent was the delivery
    // place's.
    EXPECT_EQ(linhas("SELECT ID_INTEGRACAO_RAVEX, ID_UF_RAVEX, ID_CIDADE_RAVEX FROM KAVRO_FIN.CLIENTE"), QStringList{"PR-921||"});
    EXPECT_EQ(linhas("SELECT ID_INTEGRACAO_RAVEX FROM KAVRO_VEN.PRODUTO ORDER BY SEQUENCIAL_PRODUTO"), (QStringList{"PRD-1001", "PRD-1002"}));
    EXPECT_EQ(linhas("SELECT ID_INTEGRACAO_RAVEX FROM KAVRO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 9301"), QStringList{"PED-9301"});
    EXPECT_EQ(linhas("SELECT ID_INTEGRACAO_RAVEX FROM KAVRO_VEN.ITEM_PEDIDO ORDER BY SEQUENCIAL_ITEM_PEDIDO"), (QStringList{"IT-1", "IT-2"}));
    EXPECT_EQ(linhas("SELECT SITUACAO_INTEGRACAO FROM KAVRO_VEN.PEDIDO_INTEGRACAO WHERE SEQUENCIAL_PEDIDO = 9301"), QStringList{"E"});

    // the log rows: operation 0, the operation's text and key
    EXPECT_EQ(logDe("enviarGrupoReferencia"), QStringList{"Confirmação de Envio do Grupo de Referência Concluído INCLUSÃO||Integração Concluida"});
    // The two look-ups are logged under the order number, the product under its own key, and the
    // reference point and the order under the id that Ravex returned.
    EXPECT_EQ(logDe("obterEstado"), QStringList{"ObterEstado INCLUSÃO|9301|Integração Concluida"});
    EXPECT_EQ(logDe("obterCidade"), QStringList{"ObterCidade INCLUSÃO|9301|Integração Concluida"});
    EXPECT_EQ(logDe("enviarPontoReferencia"), QStringList{"Envio de Ponto de Referência Concluído INCLUSÃO|PR-921|Integração Concluida"});
    EXPECT_EQ(logDe("enviarProdutos"), (QStringList{"Envio de Produto Concluído INCLUSÃO|81|Integração Concluida", "Envio de Produto Concluído INCLUSÃO|82|Integração Concluida"}));
    EXPECT_EQ(logDe("enviarPedido"), QStringList{"Confirmação de Envio do Pedido Concluído INCLUSÃO|PED-9301|Integração Concluida"});
    EXPECT_EQ(logDe("enviarItensPedido").size(), 2);
    const QStringList l = f->linhas();
    EXPECT_TRUE(l.contains("Tipo de Cliente enviado com sucesso...")) << l.join('\n').toStdString();
    EXPECT_TRUE(l.contains("Produto: 81 enviado com sucesso!"));
    EXPECT_TRUE(l.contains("Itens do Pedido: 93012 enviado com sucesso..."));
    EXPECT_TRUE(l.contains("Pedido 9301 integrado com sucesso..."));

    // the reference point's update goes to the client's Ravex id, without "cidadeId"
    responde("PUT", QStringLiteral("/pontos/PR-921"), 200, R"({"success":true,"id":"PR-921"})");
    auto g = autenticado();
    // Called directly, the operation needs what the button handler would have set up. The order
    // number comes before openQuerys, which then reads the client with its new id PR-921.
    g->vSequencialPedido = 9301;
    g->openQuerys(QStringLiteral("EnviaPedidoRavex"));
    EXPECT_TRUE(g->alterarPontoReferencia(92, QStringLiteral("alterarPontoReferencia")));
    const Json alteracao = corpoEm("/pontos/PR-921");
    // That is the 16 members of the first send less "cidadeId".
    EXPECT_EQ(alteracao.size(), 15u);
    EXPECT_FALSE(alteracao.contains("cidadeId"));
    EXPECT_EQ(logDe("alterarPontoReferencia"), QStringList{"Update de Ponto de Referência Concluído INCLUSÃO|PR-921|Integração Concluida"});

    // a refused item is told and recorded, not dropped in silence
    responde("POST", QStringLiteral("/pedidos/PED-9301/itens"), 200, R"({"success":false,"message":"produto inativo"})");
    // The item query is opened again by hand for order 9301, so that it holds item 93011 when the
    // operation needs it.
    g->Q_ItemPedido.close();
    g->Q_ItemPedido.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(92);
    g->Q_ItemPedido.paramByName(QStringLiteral("sequencial_pedido")).setAsFloat(9301);
    g->Q_ItemPedido.open();
    g->vSequencialItemPedido = 93011;
    // A refused item gives false and no exception. The status stays 200 because the call itself
    // went through; only "success" was false.
    EXPECT_FALSE(g->enviarItensPedido(92, QStringLiteral("enviarItensPedido")));
    EXPECT_EQ(g->vRecurso, QStringLiteral("enviarItensPedido"));
    EXPECT_EQ(g->vIdentificador, QStringLiteral("Envio de Itens do Pedido Pendente"));
    EXPECT_EQ(g->vStatusCode, 200);
    EXPECT_EQ(g->linhas().last(), QStringLiteral("Atenção! Falha no Envio de Itens do Pedido - {\"success\":false,\"message\":\"produto inativo\"}, "
                                                 "verifique no console de integração"));
}

// Without the state there is no city id, without that the reference point is not sent, and without
// the reference point no order goes out. The second half repeats the look-ups with good replies.
TEST_P(RavexRoteirizadorDb, AnOrderWithoutARavexCityIdSendsNothingAndTheLookUpsNotFoundGoOn)
{
    // the state and city are not found (the client's own address: the order has no delivery place)
    responde("POST", QStringLiteral("/grupos"), 200, R"({"success":true,"data":"GR-5"})");
    // Status 200 with success false is a refusal and not a failed call, so the handler goes on as
    // far as the message about the city.
    responde("GET", QStringLiteral("/estados/MT/Brasil"), 200, R"({"success":false})");
    exec("INSERT INTO KAVRO.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 9302)");
    auto f = formulario();
    f->btnEnviaPedidosClick(nullptr);
    const QStringList l = f->linhas();
    EXPECT_TRUE(l.contains("Estado não encontrada")) << l.join('\n').toStdString();
    EXPECT_TRUE(l.contains("cidadeId não encontrada, verifique se a cidade informada do cliente possui cadastro na plataforma Ravex e "
                           "envie novamente."));
    EXPECT_TRUE(pedidosEm("/pontos").empty());
    EXPECT_TRUE(pedidosEm("/pedidos").empty());
    // The client's row is there with both ids null, which shows as nothing on either side of the
    // bar.
    EXPECT_EQ(linhas("SELECT ID_UF_RAVEX, ID_CIDADE_RAVEX FROM KAVRO_FIN.CLIENTE"), QStringList{"|"});

    // a state of the client is stored on the client
    responde("GET", QStringLiteral("/estados/MT/Brasil"), 200, R"({"success":true,"id":"UF-MT"})");
    responde("GET", QStringLiteral("/estados/UF-MT/cidades/Cuiabá"), 200, R"({"success":true,"id":"CID-1"})");
    auto g = autenticado();
    g->vCodigoEmpresa = 92;
    g->vSequencialPedido = 9302;
    g->openQuerys(QStringLiteral("EnviaPedidoRavex"));
    // The state comes first, because its id UF-MT is part of the city's path.
    EXPECT_TRUE(g->ObterEstado(92, QStringLiteral("obterEstado")));
    EXPECT_TRUE(g->ObterCidade(92, QStringLiteral("obterCidade")));
    EXPECT_EQ(linhas("SELECT ID_UF_RAVEX, ID_CIDADE_RAVEX FROM KAVRO_FIN.CLIENTE"), QStringList{"UF-MT|CID-1"});
    // Delivery place 77 belongs to the same client but not to this order, so it stays untouched.
    EXPECT_EQ(linhas("SELECT ID_UF_RAVEX FROM KAVRO_FIN.LOCAL_ENTREGA"), QStringList{""});

    // with vErro already set neither look-up sends anything
    servidor().limpaPedidos();
    // Stands in for an earlier failure. The request list was emptied just before, so finding it
    // empty afterwards proves that neither call reached the server.
    g->vErro = true;
    EXPECT_FALSE(g->ObterEstado(92, QStringLiteral("obterEstado")));
    EXPECT_FALSE(g->ObterCidade(92, QStringLiteral("obterCidade")));
    EXPECT_TRUE(servidor().pedidos().empty());
}

// The type goes first because its id TV-7 is part of the vehicle. The carrier is unknown to Ravex
// here, which does not stop the vehicle from being sent.
TEST_P(RavexRoteirizadorDb, EnviaCargaSendsTheTypeLooksUpTheCarrierAndSendsTheVehicle)
{
    responde("POST", QStringLiteral("/tipos"), 200, R"({"success":true,"data":"TV-7"})");
    responde("GET", QStringLiteral("/transportadoras/11222333000144"), 200, R"({"success":false,"message":"não existe"})");
    responde("POST", QStringLiteral("/veiculos"), 200, R"({"success":true,"data":"VE-601"})");
    auto f = formulario();
    // The handler finds the vehicle by this code, so it has to be set before the click.
    f->vCodigoEquipamentoRoteirizador = 601;
    f->btnEnviaCargaClick(nullptr);
    const Json tipo = corpoEm("/tipos");
    // The name sent for the type is the owner's description, not the type's own TOCO.
    EXPECT_EQ(tipo.at("nome"), "Transportes Rápidos");
    // "peso" carries the cubic metres and "cubagem" the kilograms
    EXPECT_DOUBLE_EQ(numeroDe(tipo, "peso"), 45);
    EXPECT_DOUBLE_EQ(numeroDe(tipo, "cubagem"), 8000);
    EXPECT_DOUBLE_EQ(numeroDe(tipo, "tara"), 7900);   // the heaviest of the type
    EXPECT_EQ(tipo.at("descricao"), "");
    EXPECT_EQ(tipo.at("ehCavalo"), false);
    ASSERT_EQ(pedidosEm("/transportadoras/11222333000144").size(), 1u);
    EXPECT_FALSE(f->vExisteTransportadora);
    const Json veiculo = corpoEm("/veiculos");
    QStringList membros;
    for (auto it = veiculo.begin(); it != veiculo.end(); ++it)
        membros << QString::fromStdString(it.key());
    EXPECT_EQ(membros, (QStringList{"transportadoraId", "tipoVeiculoId", "frota", "placa", "peso", "cubagem", "tara", "eixos", "spot",
                                    "estrangeiro"}));
    // The look-up found no carrier, so the member is present with an empty text.
    EXPECT_EQ(veiculo.at("transportadoraId"), "");
    EXPECT_EQ(veiculo.at("tipoVeiculoId"), "TV-7");
    EXPECT_EQ(veiculo.at("frota"), "F-12");
    EXPECT_EQ(veiculo.at("placa"), "QWE1A23");
    EXPECT_DOUBLE_EQ(numeroDe(veiculo, "tara"), 7500);
    // The axle count is sent as text, while "spot" and "estrangeiro" are real booleans.
    EXPECT_EQ(veiculo.at("eixos"), "2");
    EXPECT_EQ(veiculo.at("spot"), false);
    EXPECT_EQ(veiculo.at("estrangeiro"), false);
    EXPECT_EQ(linhas("SELECT ID_INTEGRACAO_RAVEX FROM KAVRO_FRO.TIPO_FROTA"), QStringList{"TV-7"});
    EXPECT_EQ(linhas("SELECT ID_INTEGRACAO_RAVEX FROM KAVRO_FRO.EQUIPAMENTO WHERE CODIGO_EQUIPAMENTO = 601"), QStringList{"VE-601"});
    EXPECT_EQ(linhas("SELECT ID_INTEGRACAO_RAVEX FROM KAVRO_FRO.PROPRIETARIO"), QStringList{""});
    EXPECT_EQ(logDe("enviarTipoVeiculo"), QStringList{"Envio de Tipo Veículo Concluído INCLUSÃO|7|Integração Concluida"});
    // Here the log's text is the returned id itself and its key is the equipment code.
    EXPECT_EQ(logDe("enviarVeiculo"), QStringList{"VE-601 INCLUSÃO|601|Integração Concluida"});

    // a carrier Ravex knows: its id stored, the flag set
    responde("GET", QStringLiteral("/transportadoras/11222333000144"), 200, R"({"success":true,"id":"TR-8"})");
    auto g = autenticado();
    // autenticado only logs in. The carrier operation takes the owner from the open vehicle
    // queries, so they are opened by hand.
    g->abreVeiculo(601);
    EXPECT_TRUE(g->localizarTransportadora(92, QStringLiteral("localizarTransportadora")));
    EXPECT_TRUE(g->vExisteTransportadora);
    EXPECT_EQ(linhas("SELECT ID_INTEGRACAO_RAVEX FROM KAVRO_FRO.PROPRIETARIO"), QStringList{"TR-8"});
    EXPECT_EQ(logDe("localizarTransportadora"), QStringList{"TR-8 INCLUSÃO|8|Integração Concluida"});

    // the vehicle update addresses the vehicle's own Ravex id
    responde("PUT", QStringLiteral("/veiculos/VE-601"), 200, R"({"success":true,"data":"VE-601"})");
    // Opening the queries again makes them hold the carrier id TR-8 that the look-up has just
    // stored.
    g->abreVeiculo(601);
    EXPECT_TRUE(g->alterarVeiculoRavex(92, QStringLiteral("alterarVeiculo")));
    const Json alteracao = corpoEm("/veiculos/VE-601");
    // The update sends "spot" as true where the first send had false, and it leaves out the plate.
    EXPECT_EQ(alteracao.at("spot"), true);
    EXPECT_FALSE(alteracao.contains("placa"));
}

// The three failure styles against every kind of failed reply.
TEST_P(RavexRoteirizadorDb, FailureStylesAgainstEveryKindOfFailedReply)
{
    // Recusa is a reply that arrived without being a success. Conexao and Silencio leave nothing
    // to use and are recorded with status 0.
    enum class Falha { Recusa, Conexao, Silencio };
    // status and corpo are what the fake server answers, and statusRegistrado is what vStatusCode
    // must hold afterwards. 422 stays 422, but 500 counts as a failed connection and becomes 0. A
    // status of 0 means that the case has no answer of its own.
    const struct {
        const char* caso;
        int status;
        QByteArray corpo;
        Falha falha;
        int statusRegistrado;
    } casos[] = {
        {"success false", 200, R"({"success":false,"message":"recusado"})", Falha::Recusa, 200},
        {"success missing", 200, R"({"data":"1"})", Falha::Recusa, 200},
        {"4xx", 422, R"({"success":false})", Falha::Recusa, 422},
        {"not JSON", 200, "<html>erro</html>", Falha::Recusa, 200},
        {"500", 500, "falhou", Falha::Conexao, 0},
        {"refused", 0, {}, Falha::Conexao, 0},
        {"silent", 0, {}, Falha::Silencio, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The refused case points the API at an address where no server listens. The row keeps its
        // value between passes, so every other case writes the fake server's address again.
        exec("UPDATE KAVRO_MAT.INTEGRACAO_API SET URL = '" + (c.status == 0 && c.falha == Falha::Conexao ? test::FakeHttpServer::enderecoSemServidor()
                                                                                                            : servidor().url())
             + "' WHERE ID_INTEGRACAO_API = 92");
        // A limit of 0.3 s against a reply held back for 1.2 s forces the timeout and keeps the
        // test short.
        setSetting(QStringLiteral("integracoes/tempo_limite_s"), c.falha == Falha::Silencio ? 0.3 : 5);
        for (const char* caminho : {"/tipos", "/produtos"})
            servidor().rota("POST", QLatin1String(caminho), [c](const test::PedidoHttp&) {
                if (c.falha == Falha::Silencio)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
                // The silent case has no status of its own, so 200 goes out, after the form has
                // stopped waiting.
                return jsonRavex(c.status ? c.status : 200, c.corpo);
            });
        servidor().rota("GET", QStringLiteral("/estados/MT/Brasil"), [c](const test::PedidoHttp&) {
            if (c.falha == Falha::Silencio)
                std::this_thread::sleep_for(std::chrono::milliseconds(1200));
            return jsonRavex(c.status ? c.status : 200, c.corpo);
        });
        auto f = formulario();
        // No login can reach a server in the refused case, so the same token is put on the form
        // and in the API row, and Autenticacao has to accept it as it is.
        f->accessToken = QStringLiteral("rx-token-92");
        exec("UPDATE KAVRO_MAT.INTEGRACAO_API SET TOKEN = 'rx-token-92' WHERE ID_INTEGRACAO_API = 92");
        // A pointer of now on resource 9201, "Authenticate", makes the stored token count as still
        // valid.
        exec("UPDATE KAVRO_MAT.INTEGRACAO_RECURSO SET PONTEIRO_INTEGRACAO = '" + workstationNow().toString("dd/MM/yyyy HH:mm:ss")
             + "' WHERE ID_INTEGRACAO_RECURSO = 9201");
        ASSERT_TRUE(f->Autenticacao(92, QStringLiteral("Authenticate")));
        // A refusal quotes the whole reply in its message. A failed call has none to quote, so the
        // text between the dash and the comma stays empty.
        const QString esperadoLinha = c.falha == Falha::Recusa ? QString::fromUtf8(c.corpo) : QString();

        // raising
        EXPECT_THROW(f->enviarTipoVeiculo(92, QStringLiteral("enviarTipoVeiculo")), Abort);
        // The details of the failed call have to be on the form before the Abort leaves the
        // operation, since this is all that a handler can still read.
        EXPECT_EQ(f->vStatusCode, c.statusRegistrado);
        EXPECT_EQ(f->vRecurso, QStringLiteral("enviarTipoVeiculo"));
        EXPECT_EQ(f->vIdentificador, QStringLiteral("Envio de Tipo Veículo Pendente"));
        // No vehicle was opened in this test, so only the start of the body is compared.
        EXPECT_EQ(f->vJsonEnvio.left(9), QStringLiteral("{\"nome\":\""));
        EXPECT_EQ(f->linhas().last(), "Atenção! Falha no Envio do Tipo Veículo - " + esperadoLinha + ", verifique no console de integração");

        // returning
        f->vRecurso.clear();
        // vRecurso was cleared first, so the name read next can only come from this call.
        EXPECT_FALSE(f->enviarProdutos(92, QStringLiteral("enviarProdutos")));
        EXPECT_EQ(f->vRecurso, QStringLiteral("enviarProdutos"));
        EXPECT_EQ(f->vIdentificador, QStringLiteral("Envio de Produto Pendente"));
        EXPECT_EQ(f->linhas().last(), "Atenção! Falha no Envio do Produto - " + esperadoLinha + ", verifique no console de integração");
        EXPECT_FALSE(f->vErro);

        // flagging: a refused look-up is "not found" and goes on; a failed call sets vErro
        f->vRecurso.clear();
        // Order 9302 has no delivery place, so the state asked for is the client's, MT.
        f->vSequencialPedido = 9302;
        f->openQuerys(QStringLiteral("EnviaPedidoRavex"));
        if (c.falha == Falha::Recusa) {
            EXPECT_TRUE(f->ObterEstado(92, QStringLiteral("obterEstado")));
            EXPECT_EQ(f->linhas().last(), QStringLiteral("Estado não encontrada"));
            EXPECT_FALSE(f->vErro);
            // A refused look-up leaves no failure record, so the field stays as it was cleared.
            EXPECT_TRUE(f->vRecurso.isEmpty());
        } else {
            EXPECT_FALSE(f->ObterEstado(92, QStringLiteral("obterEstado")));
            EXPECT_TRUE(f->vErro);
            // The record uses the name "ObterEstado", not the resource name "obterEstado" that was
            // passed in.
            EXPECT_EQ(f->vRecurso, QStringLiteral("ObterEstado"));
            EXPECT_EQ(f->vIdentificador, QStringLiteral("Localiza ObterEstado Pendente"));
            EXPECT_EQ(f->vStatusCode, 0);
            EXPECT_EQ(f->linhas().last(), QStringLiteral("Atenção! Falha no ObterEstado - , verifique no console de integração"));
        }
        // No kind of failed reply may leave an id behind; a stored one would also change what the
        // next pass starts from.
        EXPECT_EQ(linhas("SELECT ID_INTEGRACAO_RAVEX FROM KAVRO_FRO.TIPO_FROTA"), QStringList{""});
        EXPECT_EQ(linhas("SELECT ID_UF_RAVEX FROM KAVRO_FIN.CLIENTE"), QStringList{""});
    }
    EXPECT_TRUE(logDe("enviarTipoVeiculo").isEmpty());

    // a missing resource: raising and returning abort with the frame's messages, flagging sets vErro and sends nothing
    exec("UPDATE KAVRO_MAT.INTEGRACAO_API SET URL = '" + servidor().url() + "' WHERE ID_INTEGRACAO_API = 92");
    setSetting(QStringLiteral("integracoes/tempo_limite_s"), 5);
    exec("DELETE FROM KAVRO_MAT.INTEGRACAO_RECURSO WHERE NOME_RECURSO IN ('enviarProdutos', 'obterEstado')");
    auto f = autenticado();
    // The login has already made its request, so the list is emptied before checking that nothing
    // more is sent.
    servidor().limpaPedidos();
    EXPECT_THROW(f->enviarProdutos(92, QStringLiteral("enviarProdutos")), Abort);
    // The call ends before any request is made, so the field holds 999 and no HTTP status.
    EXPECT_EQ(f->vStatusCode, 999);
    EXPECT_EQ(f->vRecurso, QStringLiteral("enviarProdutos"));
    // An error flag already set would stop ObterEstado at once, and its own handling of the absent
    // resource would go untested.
    f->vErro = false;
    EXPECT_FALSE(f->ObterEstado(92, QStringLiteral("obterEstado")));
    EXPECT_TRUE(f->vErro);
    EXPECT_EQ(f->vRecurso, QStringLiteral("ObterEstado"));
    EXPECT_TRUE(servidor().pedidos().empty());
}

// ---- the route import

class RavexRotasDb : public RavexRoteirizadorDb {
protected:
    void SetUp() override
    {
        RavexRoteirizadorDb::SetUp();
        // The parent's SetUp simply returns when the test is skipped, so the check is repeated
        // before these inserts.
        if (IsSkipped())
            return;
        // Orders 9401 to 9404 are free to go on routes, while 9405 is put on another romaneio by
        // the edge cases. The two after the loop are a cancelled order and one of company 61.
        for (int n : {9401, 9402, 9403, 9404, 9405})
            pedido(n, 921, "NULL");
        pedido(9406, 921, "NULL", 92, "C");
        pedido(9501, 921, "NULL", 61);
        // With the clock fixed, the pointer left by a finished import can be compared to the
        // second. The parent's TearDown releases it.
        setWorkstationClock([] { return QDateTime(QDate(2026, 3, 5), QTime(10, 20, 30)); });
    }
    // dados goes in as raw JSON, and IMP-1 comes back as the key of the log row for obterRotas.
    void rotas(const QByteArray& dados)
    {
        responde("GET", QStringLiteral("/rotas"), 200, "{\"success\":true,\"id\":\"IMP-1\",\"data\":" + dados + "}");
    }
    // With status 200 dados is the list inside a good reply, whose id, such as IT-R1, becomes the
    // log key. With another status dados is the whole body, so a failure can be plain text.
    void itens(const char* rota, const QByteArray& dados, int status = 200)
    {
        responde("GET", QStringLiteral("/rotas/%1/itens").arg(QLatin1String(rota)), status,
                 status == 200 ? "{\"success\":true,\"id\":\"IT-" + QByteArray(rota) + "\",\"data\":" + dados + "}" : dados);
    }
    // distancia is pasted in as JSON, so it can be whole or have a fraction. It is in metres; the
    // romaneio stores kilometres.
    static QByteArray rota(const char* id, const char* placa, const char* distancia)
    {
        return QByteArray("{\"id\":\"") + id + "\",\"distanciaAjustadaemMetros\":" + distancia + ",\"veiculo\":{\"Placa\":\"" + placa + "\"}}";
    }
    // ordem is text rather than a number so that a test can pass "null" and get a JSON null.
    static QByteArray item(int pedido, const char* ordem)
    {
        return "{\"pedido\":{\"numero\":" + QByteArray::number(pedido) + ",\"ordemCarregamento\":" + ordem + "}}";
    }
    QString ponteiroRotas() { return linhas("SELECT PONTEIRO_INTEGRACAO FROM KAVRO_MAT.INTEGRACAO_RECURSO WHERE NOME_RECURSO = 'obterRotas'").value(0); }
    QStringList romaneios()
    {
        // Romaneios without a Ravex id are left out. km and the section calls in the tests count
        // on this column order.
        return linhas("SELECT ID_INTEGRACAO_RAVEX, CODIGO_EMPRESA, CODIGO_VEICULO, KM_FINAL, KM_TOTAL_VIAGEM_ROTEIRIZACAO, LIBERADO, EXPEDIDO"
                      "  FROM KAVRO_VEN.ROMANEIO WHERE ID_INTEGRACAO_RAVEX IS NOT NULL ORDER BY SEQUENCIAL_ROMANEIO");
    }
    // order|loading order|plate of every linked order line, in id order
    QStringList linhasRota()
    {
        return linhas("SELECT SEQUENCIAL_PEDIDO, ORDEM_CARREGAMENTO, PLACA FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO"
                      " ORDER BY ID_RETORNO_ROTEIRIZADOR_PEDIDO");
    }
    QStringList pedidosNoRomaneio()
    {
        // The inner join drops orders without a romaneio, so the list holds exactly the linked
        // ones.
        return linhas("SELECT p.SEQUENCIAL_PEDIDO, r.ID_INTEGRACAO_RAVEX FROM KAVRO_VEN.PEDIDO p"
                      "  JOIN KAVRO_VEN.ROMANEIO r ON r.SEQUENCIAL_ROMANEIO = p.SEQUENCIAL_ROMANEIO ORDER BY p.SEQUENCIAL_PEDIDO");
    }
    static QString km(const QString& romaneio)
    {
        const QStringList c = romaneio.split('|');
        // The distances go through double and back, so 12.3450 and 12.345 compare as equal however
        // the database writes them.
        return c.value(0) + '|' + QString::number(c.value(3).toDouble()) + '|' + QString::number(c.value(4).toDouble());
    }
};

TEST_P(RavexRotasDb, EachRouteBecomesARomaneioWithItsOrdersInLoadingOrder)
{
    // R1's plate has a dash and the stored QWE1A23 has none, so the match has to ignore it. 12345
    // and 12345.6 metres become 12.345 and 12.3456 kilometres, without rounding.
    rotas("[" + rota("R1", "QWE-1A23", "12345") + "," + rota("R2", "RTY2B34", "12345.6") + "]");
    // The orders come as 9402, then 9401. Their links are stored in this order of arrival, each
    // with the loading number it was given and not its position.
    itens("R1", "[" + item(9402, "2") + "," + item(9401, "1") + "," + item(9406, "3") + "]");
    itens("R2", "[" + item(9403, "4") + "," + item(9404, "null") + "]");
    auto f = autenticado();
    // The freight mode is taken from the form and ends up in CODIGO_MODALIDADE_FRETE.
    f->vModalidadeFreteRoteirizador = QStringLiteral("1");
    EXPECT_TRUE(f->obterRotas(92, QStringLiteral("obterRotas")));

    const auto pedido = pedidosEm(QStringLiteral("/rotas"));
    ASSERT_EQ(pedido.size(), 1u);
    // The window starts at the stored pointer and covers 24 hours, although the clock stands at 5
    // March. The hours are sent unshifted.
    EXPECT_EQ(pedido.front().consulta.value("pDataInicial"), QStringLiteral("2026-03-01T06:00:00.000Z"));
    EXPECT_EQ(pedido.front().consulta.value("pDataFinal"), QStringLiteral("2026-03-02T06:00:00.000Z"));
    EXPECT_EQ(pedido.front().cabecalho("Authorization"), kBearerRavex);

    const QStringList r = romaneios();
    // An assertion, because the lines that follow index both rows.
    ASSERT_EQ(r.size(), 2) << f->linhas().join('\n').toStdString();
    EXPECT_EQ(km(r[0]), QStringLiteral("R1|12.345|12.345"));
    EXPECT_EQ(km(r[1]), QStringLiteral("R2|12.3456|12.3456"));
    EXPECT_EQ(r[0].section('|', 1, 2), QStringLiteral("92|601"));
    EXPECT_EQ(r[1].section('|', 1, 2), QStringLiteral("92|602"));
    EXPECT_EQ(r[0].section('|', 5, 6), QStringLiteral("1|0"));
    // Only the first seven columns are compared here; the user is checked by a query of its own
    // below.
    EXPECT_EQ(linhas("SELECT EXPORTACAO, TIPO_TRANSPORTE, VALOR_FRETE, LOCAL_EXPEDICAO, POSSUI_ROMANEIO_TRANSBORDO, CODIGO_MODALIDADE_FRETE,"
                     " FRETE, KM_INICIAL, USUARIO_VISTO, VALOR_PEDAGIO, EXPEDICAO_PALM FROM KAVRO_VEN.ROMANEIO WHERE ID_INTEGRACAO_RAVEX = 'R1'")
                  .value(0)
                  .split('|')
                  .mid(0, 7),
              (QStringList{"0", "PR", "0", "L", "0", "1", "E"}));
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_VEN.ROMANEIO WHERE ID_INTEGRACAO_RAVEX IS NOT NULL AND DATA IS NOT NULL"
                     " AND DATA_SAIDA IS NOT NULL"),
              QStringList{"2"});
    EXPECT_EQ(linhas("SELECT DISTINCT USUARIO_VISTO FROM KAVRO_VEN.ROMANEIO WHERE ID_INTEGRACAO_RAVEX IS NOT NULL"),
              QStringList{core::usuarioAtual()});
    // Each route also gets a header row that its romaneio points to, so the join reaches 2 only if
    // both links are in place.
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR h JOIN KAVRO_VEN.ROMANEIO r"
                     " ON r.ID_RETORNO_ROTEIRIZADOR = h.ID_RETORNO_ROTEIRIZADOR"
                     " WHERE h.NOME_ARQUIVO = 'Retorno Integração RAVEX' AND h.SITUACAO = 'F' AND h.CODIGO_EMPRESA = 92"),
              QStringList{"2"});
    // 9406 is cancelled: skipped with its row; a null loading order is 0
    EXPECT_EQ(linhasRota(), (QStringList{"9402|2|QWE-1A23", "9401|1|QWE-1A23", "9403|4|RTY2B34", "9404|0|RTY2B34"}));
    EXPECT_EQ(pedidosNoRomaneio(), (QStringList{"9401|R1", "9402|R1", "9403|R2", "9404|R2"}));
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO IS NOT NULL AND DATA_INCLUSAO_ROMANEIO IS NOT NULL"),
              QStringList{"4"});
    EXPECT_EQ(linhas("SELECT DISTINCT USUARIO_INCLUSAO_ROMANEIO FROM KAVRO_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO IS NOT NULL"),
              QStringList{core::usuarioAtual()});
    // One row for each order, in the order of handling and under the id of its route's reply. The
    // cancelled order's text names the romaneio, whose number is generated and is therefore read
    // back by a query.
    EXPECT_EQ(logDe("obterItensRota"),
              (QStringList{"Atualização de Ítens Rotas Concluído INCLUSÃO|IT-R1|Integração Concluida", "Atualização de Ítens Rotas Concluído INCLUSÃO|IT-R1|Integração Concluida",
                           QString("O Pedido 9406 está cancelado e não será vinculado ao Romaneio %1 INCLUSÃO|IT-R1|Integração Concluida")
                               .arg(linhas("SELECT MIN(SEQUENCIAL_ROMANEIO) FROM KAVRO_VEN.ROMANEIO WHERE ID_INTEGRACAO_RAVEX = 'R1'").value(0)),
                           "Atualização de Ítens Rotas Concluído INCLUSÃO|IT-R2|Integração Concluida", "Atualização de Ítens Rotas Concluído INCLUSÃO|IT-R2|Integração Concluida"}));
    // The whole fetch leaves a single row, and it names only the last route handled, R2.
    EXPECT_EQ(logDe("obterRotas"), QStringList{"Roteirização id: R2 concluída... INCLUSÃO|IMP-1|Integração Concluida"});
    // The pointer jumps to the clock's time and not to the end of the window on 2 March.
    EXPECT_EQ(ponteiroRotas(), QStringLiteral("05/03/2026 10:20:30"));
    EXPECT_EQ(f->linhas().last(), QStringLiteral("Roteirização id: R2 concluída..."));
    EXPECT_FALSE(db().inTransaction());

    // the same window again: no route is created twice, no order linked twice
    auto g = autenticado();
    // The fake server offers the same two routes again; the counts must stay at 2 romaneios and 4
    // links.
    EXPECT_TRUE(g->obterRotas(92, QStringLiteral("obterRotas")));
    EXPECT_EQ(romaneios().size(), 2);
    EXPECT_EQ(linhasRota().size(), 4);
}

// Runs whole imports, each from reset tables. In all of them the pointer stays where it was and no
// transaction is left open, whether the import ends with true or with an Abort.
TEST_P(RavexRotasDb, EdgeCasesOfTheImport)
{
    // In the first case R1 holds 9401, then 9501 of company 61, then 9402. The foreign order is
    // not linked, the other two are, and R1 is kept. R2 is not created, so there is one new
    // romaneio, and the call still returns true.
    const struct {
        // The text is compared further down to choose the extra checks, so a renamed case needs
        // those changed with it.
        const char* caso;
        QByteArray rotas;   // empty: the fetch answers 500
        // A JSON array with the orders of each route. Empty stands for "[]", and the exact text
        // "500" makes that fetch fail.
        QByteArray itensR1, itensR2;
        bool aborta;
        // Counts the romaneios that the import creates, without the seeded R0. A rejected order
        // still leaves its route's romaneio, so the second case expects 1.
        int romaneios;
        QStringList vinculados;
        bool ponteiroMovido;
        // Looked for anywhere in the memo, so it does not have to be the last line.
        QString ultimaLinha;
    } casos[] = {
        {"another company's order stops after its route", "[" + rota("R1", "QWE1A23", "1000") + "," + rota("R2", "QWE1A23", "1000") + "]",
         "[" + item(9401, "1") + "," + item(9501, "2") + "," + item(9402, "3") + "]", "[" + item(9403, "1") + "]", false, 1,
         {"9401|R1", "9402|R1"}, false, "Localizando Ítens Rotas..."},
        {"an order already on a romaneio is rejected", "[" + rota("R1", "QWE1A23", "1000") + "]", "[" + item(9405, "1") + "]", {},
         false, 1, {"9405|R0"}, false, "Pedido já está vinculado a um romaneio"},
        {"a plate without an active vehicle ends the import", "[" + rota("R1", "QWE1A23", "1000") + "," + rota("R2", "ZZZ9Z99", "1") + "]",
         "[" + item(9401, "1") + "]", {}, true, 1, {"9401|R1"}, false, "Atenção! Falha na Atualização de Rotas"},
        {"an empty data", "[]", {}, {}, false, 0, {}, false, "Nenhuma Roteirização Disponível..."},
        {"a 500", {}, {}, {}, true, 0, {}, false, "Atenção! Falha na Atualização de Rotas"},
        {"a failed order fetch undoes only its own route", "[" + rota("R1", "QWE1A23", "1000") + "," + rota("R2", "QWE1A23", "1000") + "]",
         "[" + item(9401, "1") + "]", "500", true, 1, {"9401|R1"}, false,
         "Atenção! Falha na Atualização de Ítens Rotas - , verifique no console de integração"},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Clears what the previous pass wrote. INTEGRACAO_LOG is not emptied, so its checks
        // compare counts or read the last row.
        exec("DELETE FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO");
        exec("DELETE FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR");
        exec("DELETE FROM KAVRO_VEN.ROMANEIO");
        exec("DELETE FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR_INCONSIS");
        exec("UPDATE KAVRO_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = NULL");
        // R0 holds order 9405 in each case, which shows that the import leaves an existing link
        // alone.
        exec("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, ID_INTEGRACAO_RAVEX) VALUES (990001, 92, 'R0')");
        exec("UPDATE KAVRO_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = 990001 WHERE SEQUENCIAL_PEDIDO = 9405");
        if (c.rotas.isEmpty())
            responde("GET", QStringLiteral("/rotas"), 500, "erro");
        else
            rotas(c.rotas);
        // Both item replies are set on each pass; otherwise the one from an earlier case would
        // still answer.
        itens("R1", c.itensR1.isEmpty() ? "[]" : c.itensR1);
        if (c.itensR2 == "500")
            itens("R2", "erro", 500);
        else
            itens("R2", c.itensR2.isEmpty() ? "[]" : c.itensR2);
        auto f = autenticado();
        // The pointer and the log count are read after the login, so a difference can only come
        // from the import.
        const QString antes = ponteiroRotas();
        const int logsAntes = linhas("SELECT COUNT(*) FROM KAVRO_MAT.INTEGRACAO_LOG").value(0).toInt();
        if (c.aborta)
            EXPECT_THROW(f->obterRotas(92, QStringLiteral("obterRotas")), Abort);
        else
            EXPECT_TRUE(f->obterRotas(92, QStringLiteral("obterRotas")));
        EXPECT_FALSE(db().inTransaction());
        // The one added is the seeded R0, which has a Ravex id as well.
        EXPECT_EQ(romaneios().size(), c.romaneios + 1) << f->linhas().join('\n').toStdString();
        EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR").value(0).toInt(), c.romaneios);
        // 9405 stays on R0 in each case, so the pair is added where the case does not name it. The
        // sort then matches the query, which returns the pairs by order number.
        QStringList esperados = c.vinculados;
        if (!esperados.contains("9405|R0"))
            esperados.append("9405|R0");
        esperados.sort();
        EXPECT_EQ(pedidosNoRomaneio(), esperados);
        EXPECT_EQ(ponteiroRotas() != antes, c.ponteiroMovido);
        if (QString(c.caso).startsWith("a plate")) {
            // The unknown plate is still recorded after the Abort, so ending the import does not
            // undo this row.
            EXPECT_EQ(linhas("SELECT PLACA FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR_INCONSIS"), QStringList{"ZZZ9Z99"});
        }
        if (QString(c.caso) == "a 500") {
            EXPECT_EQ(f->vStatusCode, 0);
            EXPECT_EQ(f->vRecurso, QStringLiteral("obterRotas"));
            EXPECT_EQ(f->vIdentificador, QStringLiteral("Atualização de Rotas Pendente"));
            // The fetch is a GET, yet the record holds an empty object as the body sent.
            EXPECT_EQ(f->vJsonEnvio, QStringLiteral("{}"));
            // A 500 leaves its record on the form but no log row, unlike the refused fetch at the
            // end of this test.
            EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_MAT.INTEGRACAO_LOG").value(0).toInt(), logsAntes);
        }
        if (QString(c.caso) == "an empty data") {
            // No route was handled, so the id is blank and two spaces remain in the text.
            EXPECT_EQ(logDe("obterRotas").last(), QStringLiteral("Roteirização id:  concluída... INCLUSÃO|IMP-1|Integração Concluida"));
        }
        if (QString(c.caso).startsWith("a failed order fetch")) {
            // The items' fetch is what failed, but the record names the outer operation.
            EXPECT_EQ(f->vRecurso, QStringLiteral("obterRotas"));
        }
        EXPECT_TRUE(f->linhas().contains(c.ultimaLinha)) << f->linhas().join('\n').toStdString();
        ++n;
    }
    EXPECT_EQ(n, 6);

    // a refused fetch keeps its row
    responde("GET", QStringLiteral("/rotas"), 200, R"({"success":false,"id":"IMP-9"})");
    auto f = autenticado();
    EXPECT_THROW(f->obterRotas(92, QStringLiteral("obterRotas")), Abort);
    // A refusal brings a reply with an id, so it is logged as pending under IMP-9, and the Abort
    // that follows does not take the row away.
    EXPECT_EQ(logDe("obterRotas").last(), QStringLiteral("Rotas Pendente INCLUSÃO|IMP-9|Integração Concluida"));
    EXPECT_EQ(f->vStatusCode, 200);
    EXPECT_EQ(f->linhas().last(), QStringLiteral("Atenção! Falha na Atualização de Rotas"));
}

// With a transaction already open the import works inside it and leaves the commit to the caller.
// Its rows can be seen before the rollback and are gone after it, together with the caller's own
// update.
TEST_P(RavexRotasDb, InsideACallersTransactionTheImportCommitsNothingOfIt)
{
    rotas("[" + rota("R1", "QWE1A23", "1000") + "]");
    itens("R1", "[" + item(9401, "1") + "," + item(9402, "2") + "]");
    auto f = autenticado();
    {
        db::Transaction chamador(db());
        exec("UPDATE KAVRO_VEN.PEDIDO SET OBSERVACAO = 'do chamador' WHERE SEQUENCIAL_PEDIDO = 9403");
        EXPECT_TRUE(f->obterRotas(92, QStringLiteral("obterRotas")));
        // A commit inside the import would have ended the caller's transaction and made this
        // false.
        EXPECT_TRUE(db().inTransaction());
        EXPECT_EQ(romaneios().size(), 1);
        chamador.rollback();
    }
    EXPECT_TRUE(romaneios().isEmpty());
    EXPECT_TRUE(linhasRota().isEmpty());
    EXPECT_EQ(linhas("SELECT OBSERVACAO FROM KAVRO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 9403"), QStringList{"Entregar cedo"});
    // The pointer is part of the same transaction, so after the rollback the same window can be
    // imported again.
    EXPECT_EQ(ponteiroRotas(), QStringLiteral("01/03/2026 06:00:00"));
}

TEST_P(RavexRotasDb, CancellingARoutingCancelsItsOrdersAndOnlyLogs)
{
    // 55 comes from vidRetornoRoteirizador and fills the placeholder in both paths.
    responde("PUT", QStringLiteral("/roteiros/55/cancelar"), 200, R"({"success":true,"data":"Rota cancelada"})");
    responde("PUT", QStringLiteral("/roteiros/55/pedidos"), 200, R"({"success":true,"data":"Pedidos cancelados"})");
    auto f = formulario();
    f->vidRetornoRoteirizador = 55;
    f->btnCancelaRotaClick(nullptr);
    EXPECT_EQ(pedidosEm("/roteiros/55/cancelar").size(), 1u);
    // The PUT has nothing to say beyond its path, but it still sends an empty JSON object.
    EXPECT_EQ(pedidosEm("/roteiros/55/cancelar").front().corpo, QByteArray("{}"));
    EXPECT_EQ(pedidosEm("/roteiros/55/pedidos").front().cabecalho("Authorization"), kBearerRavex);
    // No vehicle is open on this form, so the log key is the routing's own number.
    EXPECT_EQ(logDe("cancelarPedido"), QStringList{"Pedidos cancelados INCLUSÃO|55|Integração Concluida"});
    EXPECT_EQ(logDe("cancelarRota"), QStringList{"Rota cancelada INCLUSÃO|55|Integração Concluida"});
    EXPECT_TRUE(f->linhas().contains("Roteirização Cancelada com sucesso..."));

    // a refused order cancellation ends the route's with its own record
    responde("PUT", QStringLiteral("/roteiros/55/pedidos"), 409, R"({"success":false,"message":"já faturado"})");
    auto g = autenticado();
    g->vidRetornoRoteirizador = 55;
    g->abreVeiculo(601);
    // The orders are cancelled from inside cancelarRota, before the route is. The 409 therefore
    // ends the call under the name cancelarPedido, and the log for cancelarRota keeps its single
    // row from the first part.
    EXPECT_THROW(g->cancelarRota(92, QStringLiteral("cancelarRota")), Abort);
    EXPECT_EQ(g->vRecurso, QStringLiteral("cancelarPedido"));
    EXPECT_EQ(g->vStatusCode, 409);
    EXPECT_EQ(g->vIdentificador, QStringLiteral("Cancelamento da Roteirização Pendente"));
    EXPECT_EQ(logDe("cancelarRota").size(), 1);
    // with the vehicle open the key is its equipment code
    responde("PUT", QStringLiteral("/roteiros/55/pedidos"), 200, R"({"success":true,"data":"ok"})");
    EXPECT_TRUE(g->cancelarRota(92, QStringLiteral("cancelarRota")));
    EXPECT_EQ(logDe("cancelarRota").last(), QStringLiteral("Rota cancelada INCLUSÃO|601|Integração Concluida"));
}

// The suites are separate: a TEST_P belongs to the fixture it names, so RavexRotasDb does not run
// the parent's cases again, and each needs its own line.
KAVRO_DB_TEST_SUITE(RavexRoteirizadorDb);
KAVRO_DB_TEST_SUITE(RavexRotasDb);

} // namespace ravexroteirizador
} // namespace
