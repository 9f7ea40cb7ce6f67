// The invoiced shipment sent by the trip-monitoring form against fakes on 127.0.0.1: PathFind's
// loading confirmation per route, the release, its query and its reversal through the buttons with
// the status they leave; the Ravex billed trip with its deliveries, invoices and items as recorded
// exchanges, a second send finding everything integrated, the cancellation clearing every id, the
// queries' exclusions and the failure styles of each operation.
#include "IntegracaoTestSupport.h"
#include "integrations/U_IntegracaoMonitoramentoViagens.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"

#include <QTextEdit>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace kavro;
using namespace kavro::integrations;

namespace {

test::RespostaHttp jsonViagem(int status, const QByteArray& corpo) { return test::respostaJson(status, corpo); }

// Adds nothing to the form but a way to read its memo, so the tests drive the same button handlers
// and steps as the real window.
class FormularioViagem : public TF_IntegracaoMonitoramentoViagens {
public:
    QStringList linhas() const
    {
        // Blank memo text gives an empty list, because splitting an empty string would give one
        // empty line and a memo with no output would then look like a memo with one line. Callers
        // that use last() therefore need the form to have written something first.
        const QString texto = memoRetorno->toPlainText();
        return texto.isEmpty() ? QStringList() : texto.split('\n');
    }
};

// Lists the member names in the order the Json value iterates them. The expected lists further
// down are in sending order, not alphabetical, so comparing with them checks the order as well as
// the presence of the members. A body that is not an object, including one that failed to parse,
// gives an empty list.
QStringList membros(const Json& j)
{
    QStringList m;
    if (j.is_object())
        for (auto it = j.begin(); it != j.end(); ++it)
            m << QString::fromStdString(it.key());
    return m;
}

// Prepares two separate worlds in one database: company 93 with shipment 9301 for PathFind, and
// company 94 with shipment 9401 for Ravex. Both APIs point at the same local server, so the paths
// tell their requests apart. The tests read results from three places: the requests the server
// recorded, the ids and status stored in the tables, and the form's memo and failure fields.
class ViagemFaturadaDb : public test::IntegracaoDbTest {
protected:
    void SetUp() override
    {
        test::IntegracaoDbTest::SetUp();
        // A skip raised in the base SetUp ends just that function, not this one, so without this
        // return the inserts below would run in a test that is already skipped.
        if (IsSkipped())
            return;
        // The button handlers may ask for confirmation; the scripted service answers Yes by
        // default, so a click runs to its end without a person. The pointer goes to a member of
        // the fixture, so TearDown has to take it back before the fixture is destroyed.
        ui::setDialogService(&dialogos_);
        dialogos_.setDefaultAnswer(ui::Button::Yes);
        setSetting(QStringLiteral("integracoes/tempo_limite_s"), 5);
        for (int e : {93, 94})
            exec(QStringLiteral("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (%1, 'Frigorífico %1')").arg(e));
        // The API ids repeat the company codes 93 and 94. They are still linked through the
        // PARAMETROS rows below, which name the API for each company.
        api(93, "PathFind");
        api(94, "Ravex");
        // Each row ties a resource name to its path, kept in STORED_PROCEDURE. Parts such as
        // :idRoute are replaced before sending, so /rotas/:idRoute/liberar is requested as
        // /rotas/7001/liberar, while the path ending in identificador/ gets the shipment number
        // appended. Two PathFind names share the liberar path, so the server cannot tell them
        // apart; the log, which is joined by resource name, can.
        const char* recursos[][3] = {
            {"93", "Authenticate", "/login"},
            {"93", "confirmarCarregamento", "/carregamento"},
            {"93", "consultarliberacaoViagem", "/rotas/:idRoute/liberar"},
            {"93", "liberarViagem", "/rotas/:idRoute/liberar"},
            {"93", "consultaliberacaoViagem", "/rotas/:idRoute/situacao"},
            {"93", "reverterliberacaoViagem", "/rotas/:idRoute/reverter"},
            {"94", "Authenticate", "/token"},
            {"94", "localizarViagemFaturadaIdentificador", "/viagens/identificador/"},
            {"94", "enviarViagemFaturada", "/viagens"},
            {"94", "localizarEntrega", "/viagens/:id_viagem_monitoramento/entregas/:id_integracao_ravex_pedido"},
            {"94", "enviarEntregas", "/viagens/:id_viagem_monitoramento/entregas"},
            {"94", "enviarNotasFiscais", "/viagens/:id_viagem_monitoramento/entregas/:id_entrega_monitoramento/notas"},
            {"94", "enviarItensNotasFiscais",
             "/viagens/:id_viagem_monitoramento/entregas/:id_entrega_monitoramento/notas/:id_integracao_monitoramento_nota/itens"},
            {"94", "cancelarViagemFaturada", "/viagens/:id_viagem_monitoramento/cancelar"},
        };
        int id = 9301;
        // The rows get ids 9301 to 9314. These are resource ids and have no link to the shipment
        // that is also numbered 9301.
        for (const auto& [idApi, nome, caminho] : recursos)
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO,"
                                " STORED_PROCEDURE) VALUES (%1, %2, '%3', '%4')")
                     .arg(id++)
                     .arg(QLatin1String(idApi), QLatin1String(nome), QLatin1String(caminho)));
        exec("INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, LAYOUT_INTEGRACAO, ID_API_CARGA_PATHFIND) VALUES (93, 'P', 93)");
        // These two numbers come back in the Ravex bodies: 4321 as unidadeId, and 777 as
        // embarcadorId of the trip and remetenteId of the invoices.
        exec("INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, LAYOUT_INTEGRACAO, ID_API_RAVEX, ID_EMPRESA_RAVEX, ID_EMBARCADOR_RAVEX)"
             " VALUES (94, 'X', 94, 4321, 777)");
        // The two logins return the token under different members, token here and access_token for
        // Ravex. The different values let a later check on the Authorization header show which
        // login the request used.
        servidor().rota("POST", QStringLiteral("/login"), [](const test::PedidoHttp&) { return jsonViagem(200, "{\"token\":\"pf-93\"}"); });
        servidor().rota("POST", QStringLiteral("/token"), [](const test::PedidoHttp&) { return jsonViagem(200, "{\"access_token\":\"rx-94\"}"); });

        // the vehicle with its owner, both known at Ravex; the driver
        exec("INSERT INTO KAVRO_FRO.MODELO (ID_MODELO, DESCRICAO, TIPO_RODADO) VALUES (3, 'TRUCK', '01')");
        exec("INSERT INTO KAVRO_FRO.PROPRIETARIO (CODIGO_PROPRIETARIO, DESCRICAO, CNPJ_CPF, ID_INTEGRACAO_RAVEX)"
             " VALUES (9, 'Transportes Rápidos', '11222333000144', 'TR-9')");
        // The vehicle belongs to company 93, yet both shipments use it, and the trip of company 94
        // is expected to carry VE-931. A company filter on the vehicle in the trip query would
        // lose that id.
        exec("INSERT INTO KAVRO_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, CODIGO_EMPRESA, NUMERO_PLACA, ATIVO_INATIVO, ID_MODELO,"
             " CODIGO_PROPRIETARIO, ID_INTEGRACAO_RAVEX) VALUES (931, 93, 'ABC1D23', 'A', 3, 9, 'VE-931')");
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (930, 'JOSE', '12345678909')");
        exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, ID_ENTIDADE) VALUES (93, 'JOSE MOTORISTA', 930)");
        romaneio(9301, 93);
        romaneio(9401, 94);
        // PathFind: two orders on route 7001, one on 7002
        pedido(930101, 93, 9301, "7001", "'P1'", "NULL");
        // By order number, this one of route 7002 falls between the two of route 7001. The
        // expected body still has P1 and P2 together under 7001, so the points must be gathered by
        // route and not by runs of neighbouring orders.
        pedido(930102, 93, 9301, "7002", "'P3'", "NULL");
        pedido(930103, 93, 9301, "7001", "'P2'", "NULL");

        // Ravex: two clients of a type, one with a delivery place; an order each, loaded 1 and 2
        exec("INSERT INTO KAVRO_FIN.TIPO_CLIENTE (SEQUENCIAL_TIPO_CLIENTE, DESCRICAO_TIPO_CLIENTE) VALUES (4, 'VAREJO')");
        exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, UF, CIDADE, BAIRRO, SEQUENCIAL_TIPO_CLIENTE, LATITUDE,"
             " LONGITUDE, ID_INTEGRACAO_RAVEX) VALUES (941, 'Mercado Um', 'MT', 'Cuiabá', 'Centro', 4, -15.5, -56.25, 'PR-941')");
        exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, UF, CIDADE, BAIRRO, SEQUENCIAL_TIPO_CLIENTE, LATITUDE,"
             " LONGITUDE, ID_INTEGRACAO_RAVEX) VALUES (942, 'Mercado Dois', 'MT', 'Cuiabá', 'Porto', 4, -15.1, -56.1, 'PR-942')");
        exec("INSERT INTO KAVRO_FIN.LOCAL_ENTREGA (SEQUENCIAL_LOCAL_ENTREGA, CODIGO_CLIENTE, UF, CIDADE, BAIRRO, LATITUDE, LONGITUDE)"
             " VALUES (95, 942, 'GO', 'Goiânia', 'Setor Sul', -16.7, -49.3)");
        pedido(940101, 94, 9401, "NULL", "NULL", "1", 941);
        // This order is loaded last, so it becomes delivery 1. It also has delivery place 95,
        // whose city, district and coordinates must win over those of client 942: Goiânia/GO and
        // -16.7 instead of Cuiabá/MT and -15.1.
        pedido(940102, 94, 9401, "NULL", "NULL", "2", 942, "95");
        exec("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, PESO_BRUTO, ID_INTEGRACAO_RAVEX)"
             " VALUES (91, 1001, 'Picanha', 1.75, 'PRD-1001')");
        exec("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, PESO_BRUTO, ID_INTEGRACAO_RAVEX)"
             " VALUES (92, 1002, 'Linguiça', 2.5, 'PRD-1002')");
        // The trip's totals are the sums of these two invoices: gross weight 100.5 + 50 = 150.5
        // and value 1500.25 + 800 = 2300.25.
        nota(9401, 940101, 94101, 5001, "100.5", "98.25", "1500.25", "10");
        nota(9402, 940102, 94102, 5002, "50", "49", "800", "4");
        // The price is stored as text with a decimal comma and must leave as 45.5. The unit
        // decides the weight: for KG it is the quantity, 10, and not 10 times the product's 1.75;
        // for UN it is quantity times product weight, so the next item gives 4 x 2.5 = 10.
        item(941011, 94101, "1001", "KG", "10", "45,5");
        item(941012, 94101, "1002", "UN", "4", "12");
        item(941021, 94102, "1002", "UN", "2", "12");
        // the first invoice's active CT-e of a CT-e trip order
        exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, CODIGO_EMPRESA) VALUES (971, 94)");
        exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM, SEQUENCIAL_PEDIDO) VALUES (961, 971, 940101)");
        // The issue date is bound as a date-time parameter instead of being spelled out in the SQL
        // text. Midnight of 2 March 2026 is expected in the invoice body as
        // 2026-03-02T00:00:00.000Z, with no shift of hours.
        db::Query cte(db());
        cte.sql() << "INSERT INTO KAVRO_FIS.CTE (ID_CTE, CODIGO_EMPRESA, NUMERO_DOCUMENTO, DATA_EMISSAO, SITUACAO, ID_CTE_VIAGEM_PEDIDO,"
                  << " VALOR_TOTAL_CARGA, SEQUENCIAL_NOTA_SAIDA) VALUES (951, 94, 777, :EMISSAO, 'A', 961, 1500.25, 9401)";
        cte.paramByName("EMISSAO").setAsDateTime(QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
        cte.execSql();
        // A second CT-e with status C hangs on the same invoice and the same trip order. If the
        // invoice query did not filter by status, invoice 94101 would come out twice and the row
        // count would be three instead of two.
        exec("INSERT INTO KAVRO_FIS.CTE (ID_CTE, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SITUACAO, ID_CTE_VIAGEM_PEDIDO, SEQUENCIAL_NOTA_SAIDA)"
             " VALUES (952, 94, 778, 'C', 961, 9401)");
    }
    // GoogleTest calls TearDown even when SetUp was skipped, so this must also work when no dialog
    // service was installed; setting null does.
    void TearDown() override
    {
        ui::setDialogService(nullptr);
        test::IntegracaoDbTest::TearDown();
    }

    void api(int id, const char* nome)
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA, DOMINIO)"
                << " VALUES (:ID, :NOME, :URL, 'frigo', 'S3nha-93', 'OPERADOR')";
        q.paramByName("ID").setAsInteger(id);
        q.paramByName("NOME").setAsString(QLatin1String(nome));
        q.paramByName("URL").setAsString(servidor().url());
        q.execSql();
    }
    // Both shipments share the vehicle, the driver and the departure of 1 March 2026 at 06:00.
    // KM_FINAL of 350 returns as kmEstimado. The fixed departure lets the tests tell a time taken
    // from the row from one taken from the clock at sending.
    void romaneio(int numero, int empresa)
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, CODIGO_VEICULO, CODIGO_MOTORISTA,"
                << " PLACA_VEICULO, KM_FINAL, DATA_SAIDA) VALUES (:N, :E, 931, 93, 'ABC 1D23', 350, :SAIDA)";
        q.paramByName("N").setAsInteger(numero);
        q.paramByName("E").setAsInteger(empresa);
        q.paramByName("SAIDA").setAsDateTime(QDateTime(QDate(2026, 3, 1), QTime(6, 0)));
        q.execSql();
    }
    // The text arguments go into the SQL as they are, so a caller writes the quotes itself, as in
    // "'P1'", and passes "NULL" for a missing value. A client of 0 also becomes NULL, which is how
    // the PathFind orders are created without one.
    void pedido(int numero, int empresa, int romaneio, const char* rota, const char* poi, const char* ordem, int cliente = 0,
                const char* local = "NULL")
    {
        exec(QStringLiteral("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, ROTA_MONITORAMENTO_ID,"
                            " ROTA_MONITORAMENTO_POI, SITUACAO, ORDEM_CARREGAMENTO, CODIGO_CLIENTE, SEQUENCIAL_LOCAL_ENTREGA)"
                            " VALUES (%1, %2, %3, %4, %5, 'A', %6, %7, %8)")
                 .arg(numero)
                 .arg(empresa)
                 .arg(romaneio)
                 .arg(QLatin1String(rota), QLatin1String(poi), QLatin1String(ordem))
                 .arg(cliente ? QString::number(cliente) : QStringLiteral("NULL"), QLatin1String(local)));
    }
    // Writes the invoice twice, as the outgoing note and as the fiscal document, with equal
    // weights, value and volumes, joined by ID_NOTA_FISCAL. Company 94 and shipment 9401 are fixed
    // in the text, so this helper serves the Ravex data alone.
    void nota(int saida, int pedido, int nf, int numero, const char* bruto, const char* liquido, const char* valor, const char* volumes)
    {
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SERIE, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO,"
                            " SEQUENCIAL_ROMANEIO, ID_NOTA_FISCAL, PESO_BRUTO, PESO_LIQUIDO, VALOR_TOTAL, QUANTIDADE_VOLUMES)"
                            " VALUES (%1, %2, '1', 94, %3, 9401, %4, %5, %6, %7, %8)")
                 .arg(saida)
                 .arg(numero)
                 .arg(pedido)
                 .arg(nf)
                 .arg(QLatin1String(bruto), QLatin1String(liquido), QLatin1String(valor), QLatin1String(volumes)));
        exec(QStringLiteral("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, SERIE, NUMERO_DOCUMENTO, SITUACAO,"
                            " PESO_BRUTO, PESO_LIQUIDO, VALOR_TOTAL, QUANTIDADE_VOLUMES) VALUES (%1, 94, '1', %2, 'A', %3, %4, %5, %6)")
                 .arg(nf)
                 .arg(numero)
                 .arg(QLatin1String(bruto), QLatin1String(liquido), QLatin1String(valor), QLatin1String(volumes)));
    }
    // The quantity is inserted as a number, but the unit price is quoted, because it may hold a
    // decimal comma that is not valid in an SQL number. The product code fills %3 in two places,
    // the code itself and the description, giving for example 'Item 1001'.
    void item(int id, int nf, const char* produto, const char* unidade, const char* quantidade, const char* unitario)
    {
        exec(QStringLiteral("INSERT INTO KAVRO_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, CODIGO_PRODUTO, DESCRICAO, UNIDADE_MEDIDA,"
                            " QUANTIDADE_VOLUMES, VALOR_UNITARIO) VALUES (%1, %2, '%3', 'Item %3', '%4', %5, '%6')")
                 .arg(id)
                 .arg(nf)
                 .arg(QLatin1String(produto), QLatin1String(unidade), QLatin1String(quantidade), QLatin1String(unitario)));
    }
    // Company and shipment are set before FormShow, so whatever it loads already sees them. The
    // tests build a new form for nearly every click, which clears the memo and the failure fields;
    // progress between clicks is then carried by the database, as when a user reopens the window.
    std::unique_ptr<FormularioViagem> formulario(int empresa, int romaneio)
    {
        auto f = std::make_unique<FormularioViagem>();
        f->vCodigoEmpresa = empresa;
        f->vSequencialRomaneio = romaneio;
        f->FormShow(nullptr);
        return f;
    }
    QString statusPathFind() { return linhas("SELECT STATUS_MONITORAMENTO FROM KAVRO_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 9301").value(0); }
    // Compares the whole path, so asking for /viagens does not bring in the deliveries, invoices
    // or items below it. The method is not compared, and the order is the one in which the server
    // recorded the requests. The result holds copies, which stay usable after limpaPedidos.
    std::vector<test::PedidoHttp> pedidosEm(const QString& caminho)
    {
        std::vector<test::PedidoHttp> p;
        for (const test::PedidoHttp& x : servidor().pedidos())
            if (x.caminho == caminho)
                p.push_back(x);
        return p;
    }
    // With exceptions turned off, a body that is not JSON gives a discarded value instead of
    // throwing, so the comparison that follows fails with a message.
    static Json corpo(const test::PedidoHttp& p) { return Json::parse(p.corpo.toStdString(), nullptr, false); }
    // IDENTIFICADOR|CHAVE|SITUACAO of each log row of a resource, in id order
    QStringList logDe(const char* recurso)
    {
        return linhas(QStringLiteral("SELECT l.IDENTIFICADOR, l.CHAVE, l.SITUACAO FROM KAVRO_MAT.INTEGRACAO_LOG l"
                                     "  JOIN KAVRO_MAT.INTEGRACAO_RECURSO r ON r.ID_INTEGRACAO_RECURSO = l.ID_INTEGRACAO_RECURSO"
                                     " WHERE r.NOME_RECURSO = '%1' ORDER BY l.ID_INTEGRACAO_LOG")
                          .arg(QLatin1String(recurso)));
    }
    // One snapshot of every place a Ravex id is stored: the shipment, two orders, two invoices and
    // three items, eight rows in a fixed order. An id that is not set shows as nothing after the
    // bar, as in R| for the shipment. Invoices and items need no filter by shipment, since the
    // fixture creates them for 9401 alone.
    QStringList idsRavex()
    {
        return linhas("SELECT 'R', ID_VIAGEM_MONITORAMENTO FROM KAVRO_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 9401")
             + linhas("SELECT SEQUENCIAL_PEDIDO, ID_ENTREGA_MONITORAMENTO FROM KAVRO_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = 9401"
                      " ORDER BY SEQUENCIAL_PEDIDO")
             + linhas("SELECT ID_NOTA_FISCAL, ID_INTEGRACAO_MONITORAMENTO FROM KAVRO_NFE.NOTA_FISCAL ORDER BY ID_NOTA_FISCAL")
             + linhas("SELECT ID_ITEM_NOTA, ID_INTEGRACAO_MONITORAMENTO FROM KAVRO_NFE.ITEM_NOTA ORDER BY ID_ITEM_NOTA");
    }
    // The fake Ravex: nothing found, every send answered with an id made of what it was sent.
    void ravexAceitaTudo(bool encontra = false)
    {
        const QByteArray busca = encontra ? R"({"success":true,"data":"x"})" : R"({"success":false,"message":"não encontrado"})";
        // The handler keeps its own copy of the reply, because it is called long after this
        // function and its local variable are gone.
        servidor().rota("GET", QStringLiteral("/viagens/identificador/9401"), [busca](const test::PedidoHttp&) { return jsonViagem(200, busca); });
        for (const char* c : {"PR-941", "PR-942"})
            servidor().rota("GET", QStringLiteral("/viagens/555/entregas/") + QLatin1String(c),
                            [busca](const test::PedidoHttp&) { return jsonViagem(200, busca); });
        servidor().rota("POST", QStringLiteral("/viagens"), [](const test::PedidoHttp&) { return jsonViagem(200, R"({"success":true,"data":"555"})"); });
        servidor().rota("POST", QStringLiteral("/viagens/555/entregas"), [](const test::PedidoHttp& p) {
            return jsonViagem(200, "{\"success\":true,\"data\":\"EN-" + QByteArray::fromStdString(corpo(p).at("pontoReferenciaId").get<std::string>()) + "\"}");
        });
        // Every pairing of delivery and invoice gets an item route, the wrong ones included. Items
        // sent under the wrong parent would still be answered, and the test's counts per path
        // would then show them in the wrong place.
        for (const char* e : {"EN-PR-941", "EN-PR-942"}) {
            servidor().rota("POST", QStringLiteral("/viagens/555/entregas/%1/notas").arg(QLatin1String(e)), [](const test::PedidoHttp& p) {
                return jsonViagem(200, "{\"success\":true,\"data\":\"NF-" + QByteArray::fromStdString(corpo(p).at("numero").get<std::string>()) + "\"}");
            });
            for (const char* n : {"NF-5001", "NF-5002"})
                servidor().rota("POST", QStringLiteral("/viagens/555/entregas/%1/notas/%2/itens").arg(QLatin1String(e), QLatin1String(n)),
                                [n](const test::PedidoHttp& p) {
                                    // Dropping the first three characters turns NF-5001 into 5001,
                                    // so its first item is answered with IT-5001-1. Capturing n by
                                    // value is enough, because it points at a string literal,
                                    // which lives for the whole program.
                                    return jsonViagem(200, "{\"success\":true,\"data\":\"IT-" + QByteArray(n).mid(3) + "-"
                                                               + QByteArray::fromStdString(corpo(p).at("sequencia").get<std::string>()) + "\"}");
                                });
        }
        servidor().rota("PUT", QStringLiteral("/viagens/555/cancelar"), [](const test::PedidoHttp&) { return jsonViagem(200, R"({"success":true})"); });
    }
    // Ravex numbers travel as JSON strings. Comparing them as doubles keeps the checks free of how
    // many decimals are written, so 150.5 and 150.50 would both pass. A member that is missing or
    // not a string throws instead of counting as zero.
    static double numero(const Json& j, const char* m) { return QString::fromStdString(j.at(m).get<std::string>()).toDouble(); }

    ui::ScriptedDialogService dialogos_;
};

// Walks one shipment through its whole status cycle, 0 to 3 and back to 0. The confirmation covers
// both routes, but the handlers for release, query and reversal exist for route 7001 alone, so the
// test expects that one route to stand for the shipment in those steps.
TEST_P(ViagemFaturadaDb, PathFindConfirmsEachRouteWithItsPointsThenReleasesQueriesAndReverts)
{
    servidor().rota("POST", QStringLiteral("/carregamento"), [](const test::PedidoHttp&) { return jsonViagem(200, "{}"); });
    servidor().rota("POST", QStringLiteral("/rotas/7001/liberar"), [](const test::PedidoHttp&) { return jsonViagem(202, "{}"); });
    // The counter makes the first query answer PROCESSING and later ones DONE. The handler holds a
    // reference to this local variable, so it may be called only while the test body is running.
    int consultas = 0;
    servidor().rota("GET", QStringLiteral("/rotas/7001/situacao"), [&consultas](const test::PedidoHttp&) {
        return jsonViagem(200, ++consultas == 1 ? R"({"status":"PROCESSING"})" : R"({"status":"DONE"})");
    });
    int reversoes = 0;
    servidor().rota("POST", QStringLiteral("/rotas/7001/reverter"), [&reversoes](const test::PedidoHttp&) {
        return ++reversoes == 1 ? jsonViagem(409, R"({"status":"LOCKED"})") : jsonViagem(200, R"({"status":"REVERTED"})");
    });

    // Envia: 0 → 1 → 2 with the release under "consultarliberacaoViagem"
    auto f = formulario(93, 9301);
    f->btn_EnviaClick(nullptr);
    EXPECT_EQ(statusPathFind(), QStringLiteral("2")) << f->linhas().join('\n').toStdString();
    EXPECT_TRUE(f->vViagemFaturada);
    const auto confirmacao = pedidosEm(QStringLiteral("/carregamento"));
    ASSERT_EQ(confirmacao.size(), 1u);
    EXPECT_EQ(confirmacao[0].cabecalho("Authorization"), QByteArray("Bearer pf-93"));
    EXPECT_EQ(corpo(confirmacao[0]), Json::parse(R"([{"idRoute":"7001","pois":["P1","P2"]},{"idRoute":"7002","pois":["P3"]}])"));
    const auto liberacao = pedidosEm(QStringLiteral("/rotas/7001/liberar"));
    ASSERT_EQ(liberacao.size(), 1u);
    // The release has no content of its own: the route is in the path and the body is an empty
    // object.
    EXPECT_EQ(liberacao[0].corpo, QByteArray("{}"));
    EXPECT_EQ(liberacao[0].cabecalho("Authorization"), QByteArray("Bearer pf-93"));
    for (const char* l : {"Carregamento de Pedidos confirmado",
                          "Liberação de Viagem enviada, utilize o botão Resolve para verificar se a Viagem foi Liberada pelo sistema de monitoramento"})
        EXPECT_TRUE(f->linhas().contains(QString::fromUtf8(l))) << l;
    // Log texts are compared whole, spelling included, so changing a message in the form means
    // changing it here. The fields are identifier, key and situation, and the key is the shipment
    // number.
    EXPECT_EQ(logDe("confirmarCarregamento"), QStringList{"Confirmação de Careregamento Concluído INCLUSÃO|9301|Integração Concluida"});
    EXPECT_EQ(logDe("consultarliberacaoViagem"), QStringList{"Liberação de Viagem Concluído INCLUSÃO|9301|Integração Concluida"});

    // Resolve at 2: a pending query stays at 2, the next one reaches 3
    auto g = formulario(93, 9301);
    g->btnCorrigeClick(nullptr);
    EXPECT_EQ(statusPathFind(), QStringLiteral("2"));
    EXPECT_EQ(g->linhas().last(), QStringLiteral("Processo de Liberação Viagem pendente no Pathfind"));
    // The at() call throws if no query was sent, which ends the test with a failure instead of
    // reading past an empty vector.
    EXPECT_EQ(pedidosEm(QStringLiteral("/rotas/7001/situacao")).at(0).metodo, QByteArray("GET"));
    auto h = formulario(93, 9301);
    h->btnCorrigeClick(nullptr);
    EXPECT_EQ(statusPathFind(), QStringLiteral("3"));
    EXPECT_TRUE(h->linhas().contains(QStringLiteral("Processo de Liberação de Viagem Concluído")));

    // Cancela at 3: a 409 is shown and changes nothing; the next reverts to 0
    auto c = formulario(93, 9301);
    c->btnCancelaClick(nullptr);
    EXPECT_EQ(statusPathFind(), QStringLiteral("3"));
    // For a 409 the form shows the status code and the raw reply, and the shipment stays at 3 so
    // that the reversal can be tried again.
    EXPECT_EQ(c->linhas().last(), QStringLiteral("statuscode: 409 error: {\"status\":\"LOCKED\"}"));
    auto d = formulario(93, 9301);
    d->btnCancelaClick(nullptr);
    EXPECT_EQ(statusPathFind(), QStringLiteral("0"));
    EXPECT_TRUE(d->linhas().contains(QStringLiteral("Liberação de Viagem Cancelada")));
    // Cancela was clicked twice but there is one row: the attempt answered with 409 left none
    // under this resource.
    EXPECT_EQ(logDe("reverterliberacaoViagem"),
              QStringList{"Processo de Cancelamento da Liberação de Viagem Concluído INCLUSÃO|9301|Integração Concluida"});
}

// Takes the shipment to each status in turn and makes the step from there fail. The failure fields
// of the form are checked together with the status in the table, because the next click decides
// what to do from that stored status.
TEST_P(ViagemFaturadaDb, PathFindFailuresKeepTheStatus)
{
    // a release answered 200 is refused: the shipment stays at 1 and the failure record names it
    servidor().rota("POST", QStringLiteral("/carregamento"), [](const test::PedidoHttp&) { return jsonViagem(200, "{}"); });
    // A release is accepted on status 202. Here the server answers 200, which would be a success
    // for the confirmation but counts as a failure for this step.
    servidor().rota("POST", QStringLiteral("/rotas/7001/liberar"), [](const test::PedidoHttp&) { return jsonViagem(200, R"({"erro":"x"})"); });
    auto f = formulario(93, 9301);
    f->btn_EnviaClick(nullptr);
    EXPECT_EQ(statusPathFind(), QStringLiteral("1"));
    EXPECT_FALSE(f->vViagemFaturada);
    EXPECT_EQ(f->vRecurso, QStringLiteral("liberarViagem"));
    EXPECT_EQ(f->vIdentificador, QStringLiteral("Liberação de Viagem Pendente"));
    // With no meaningful body to keep, the failure record holds the address instead. The status
    // code is the one received, 200; when the call itself fails it is 0, as the reversal below
    // shows.
    EXPECT_EQ(f->vJsonEnvio, "Apenas url: " + servidor().url() + "/rotas/7001/liberar");
    EXPECT_EQ(f->vStatusCode, 200);
    EXPECT_TRUE(f->linhas().contains(QStringLiteral("Atenção! Falha na Liberação da Viagem - {\"erro\":\"x\"}")));
    // Just the start is compared, so the situation text of a failed release is left open.
    EXPECT_TRUE(logDe("liberarViagem").value(0).startsWith(QStringLiteral("Liberação de Viagem Pendente INCLUSÃO|9301|")))
        << logDe("liberarViagem").join('\n').toStdString();

    // Resolve at 1 releases under "liberarViagem"
    servidor().rota("POST", QStringLiteral("/rotas/7001/liberar"), [](const test::PedidoHttp&) { return jsonViagem(202, "{}"); });
    auto g = formulario(93, 9301);
    g->btnCorrigeClick(nullptr);
    EXPECT_EQ(statusPathFind(), QStringLiteral("2"));
    // Index 1 is the second row under this resource, since the refused release above wrote the
    // first. The same release made by Envia is logged under consultarliberacaoViagem, so the
    // resource name shows which button sent it.
    EXPECT_EQ(logDe("liberarViagem").value(1), QStringLiteral("Liberação de Viagem Concluído INCLUSÃO|9301|Integração Concluida"));

    // a query whose reply has no "status" is a failure; the status stays
    servidor().rota("GET", QStringLiteral("/rotas/7001/situacao"), [](const test::PedidoHttp&) { return jsonViagem(200, R"({"estado":"DONE"})"); });
    auto h = formulario(93, 9301);
    h->btnCorrigeClick(nullptr);
    EXPECT_EQ(statusPathFind(), QStringLiteral("2"));
    EXPECT_EQ(h->vRecurso, QStringLiteral("ConsultarLiberacaoViagem"));
    EXPECT_EQ(h->vIdentificador, QStringLiteral("Processo de Liberação de Viagem Pendente"));

    // a reversal whose call fails: its red line, false, and Cancela ends without a failure record
    exec("UPDATE KAVRO_VEN.ROMANEIO SET STATUS_MONITORAMENTO = '3' WHERE SEQUENCIAL_ROMANEIO = 9301");
    servidor().rota("POST", QStringLiteral("/rotas/7001/reverter"), [](const test::PedidoHttp&) { return jsonViagem(500, "caiu"); });
    auto c = formulario(93, 9301);
    // The log is counted before and after the click, because a failed reversal must add no row
    // under any resource, not just under its own.
    const int linhasLog = int(linhas("SELECT ID_INTEGRACAO_LOG FROM KAVRO_MAT.INTEGRACAO_LOG").size());
    c->btnCancelaClick(nullptr);
    EXPECT_EQ(statusPathFind(), QStringLiteral("3"));
    EXPECT_EQ(c->linhas().last(), QStringLiteral("Atenção! Falha no Cancelamento da Liberação da Viagem - "));
    EXPECT_EQ(c->vStatusCode, 0);
    EXPECT_EQ(int(linhas("SELECT ID_INTEGRACAO_LOG FROM KAVRO_MAT.INTEGRACAO_LOG").size()), linhasLog);
    // The click does not expose the result of the step, so the reversal is called directly to see
    // it return false. The login comes first because a step called on its own does not go through
    // the click that would otherwise log in.
    ASSERT_TRUE(c->Autenticacao(93, QStringLiteral("Authenticate")));
    EXPECT_FALSE(c->ReverterLiberacaoViagem(93, QStringLiteral("reverterliberacaoViagem")));
}

// Runs three rounds on the same rows: a full send, a repeat and a cancellation. Their order
// matters, since the repeat relies on the ids stored by the first round and the cancellation has
// something to clear only because of them.
TEST_P(ViagemFaturadaDb, RavexSendsTheTripItsDeliveriesInvoicesAndItemsThenFindsThemAndCancels)
{
    ravexAceitaTudo();
    auto f = formulario(94, 9401);
    f->btn_EnviaClick(nullptr);
    const QStringList l = f->linhas();
    // The steps run as trip, deliveries, invoices and items, so this closing line shows that the
    // send reached its end. The whole memo is printed on failure to show where it stopped.
    EXPECT_EQ(l.last(), QStringLiteral("Notas Fiscal Concluída")) << l.join('\n').toStdString();
    EXPECT_TRUE(f->vViagemFaturada);
    EXPECT_FALSE(f->vErro);

    // the trip: 28 members, the server's clock, the sums, the Ravex ids
    const auto viagem = pedidosEm(QStringLiteral("/viagens"));
    ASSERT_EQ(viagem.size(), 1u);
    EXPECT_EQ(viagem[0].cabecalho("Authorization"), QByteArray("Bearer rx-94"));
    const Json v = corpo(viagem[0]);
    EXPECT_EQ(membros(v), (QStringList{"identificador", "estimativaInicio", "estimativaFim", "temperaturaMinima", "temperaturaMaxima",
                                       "produto", "observacoes", "tipo", "pesoBrutoTotal", "pesoLiquidoTotal", "valor",
                                       "numeroOrdemCarregamento", "kmEstimado", "quantidadeCaixas", "possuiOrdemEspecial",
                                       "divisaoEmpresarial", "computarIndicador", "origemId", "destinoId", "tabelaFreteId", "motoristaId",
                                       "embarcadorId", "unidadeId", "cooperativaId", "transportadoraId", "veiculoId", "viagemPlanejadaId",
                                       "projetoId"}));
    EXPECT_EQ(v["identificador"], "9401");
    EXPECT_EQ(v["tipo"], "DIS");
    EXPECT_EQ(v["produto"], "");
    EXPECT_DOUBLE_EQ(numero(v, "pesoBrutoTotal"), 150.5);
    EXPECT_DOUBLE_EQ(numero(v, "valor"), 2300.25);
    EXPECT_DOUBLE_EQ(numero(v, "kmEstimado"), 350);
    EXPECT_EQ(v["possuiOrdemEspecial"], false);
    EXPECT_EQ(v["computarIndicador"], true);
    EXPECT_EQ(v["embarcadorId"], "777");
    EXPECT_EQ(v["unidadeId"], "4321");
    EXPECT_EQ(v["cooperativaId"], "TR-9");
    EXPECT_EQ(v["transportadoraId"], "TR-9");
    EXPECT_EQ(v["veiculoId"], "VE-931");
    // Removing the final Z makes both texts parse as plain times without a zone. They are treated
    // alike, so the planned end can be compared as the start plus one day.
    const QDateTime inicio = QDateTime::fromString(QString::fromStdString(v["estimativaInicio"].get<std::string>()).chopped(1), Qt::ISODateWithMs);
    const QDateTime fim = QDateTime::fromString(QString::fromStdString(v["estimativaFim"].get<std::string>()).chopped(1), Qt::ISODateWithMs);
    EXPECT_EQ(inicio.addDays(1), fim);
    EXPECT_NE(inicio.date(), QDate(2026, 3, 1));   // the send's clock, not the departure

    // the deliveries in descending loading order
    const auto entregas = pedidosEm(QStringLiteral("/viagens/555/entregas"));
    ASSERT_EQ(entregas.size(), 2u);
    const Json e = corpo(entregas[0]);
    EXPECT_EQ(membros(e), (QStringList{"sequencia", "quantidadeEstimadaNotasFiscais", "latitude", "longitude", "dataEstimadaInicioEntrega",
                                       "dataEstimadaFimEntrega", "pesoBruto", "pesoLiquido", "cubagem", "tipoCliente", "cidade", "bairro",
                                       "pontoReferenciaId", "agendamentoDataHora"}));
    // Loading order 2 is delivered first: sequencia counts the sending order and does not copy
    // ORDEM_CARREGAMENTO. Order 940102, with loading order 2, therefore gets sequence 1, and order
    // 940101 gets 2.
    EXPECT_EQ(e["sequencia"], "1");
    EXPECT_EQ(e["pontoReferenciaId"], "PR-942");
    EXPECT_EQ(e["cidade"], "Goiânia/GO");
    EXPECT_EQ(e["bairro"], "Setor Sul");
    EXPECT_DOUBLE_EQ(numero(e, "latitude"), -16.7);
    // Planned times that are not known are sent as null, so the member stays in the body. The CT-e
    // members of an invoice behave differently and are left out altogether.
    EXPECT_TRUE(e["dataEstimadaInicioEntrega"].is_null());
    EXPECT_EQ(e["cubagem"], 0);
    EXPECT_EQ(e["tipoCliente"], "VAREJO");
    const Json e2 = corpo(entregas[1]);
    EXPECT_EQ(e2["sequencia"], "2");
    EXPECT_EQ(e2["cidade"], "Cuiabá/MT");
    // The delivery's weight comes from its own invoice, 100.5, not from the trip's total of 150.5.
    EXPECT_DOUBLE_EQ(numero(e2, "pesoBruto"), 100.5);

    // each invoice under its own delivery; only the first has a CT-e
    const auto nf1 = pedidosEm(QStringLiteral("/viagens/555/entregas/EN-PR-941/notas"));
    const auto nf2 = pedidosEm(QStringLiteral("/viagens/555/entregas/EN-PR-942/notas"));
    ASSERT_EQ(nf1.size(), 1u);
    ASSERT_EQ(nf2.size(), 1u);
    const Json n1 = corpo(nf1[0]), n2 = corpo(nf2[0]);
    EXPECT_EQ(membros(n1), (QStringList{"sequencia", "numero", "serie", "tipoOperacao", "estimativaInicio", "estimativaFim", "pesoBruto",
                                        "pesoLiquido", "cubagem", "valor", "quantidadeCaixas", "observacoes", "numeroOrdem", "ordemEspecial",
                                        "numeroCte", "dataEmissaoCte", "valorCte", "remetenteId", "quantidadeEstimadaItens", "gerenteId",
                                        "supervisorId", "vendedorId", "numeroPedido"}));
    // The expected list for the second invoice is the first one's without the three CT-e members.
    // It checks that they are absent, not null, and that the remaining members keep their order.
    QStringList semCte = membros(n1);
    semCte.removeAll("numeroCte"), semCte.removeAll("dataEmissaoCte"), semCte.removeAll("valorCte");
    EXPECT_EQ(membros(n2), semCte);
    for (const Json& n : {n1, n2}) {
        EXPECT_EQ(n["sequencia"], "1");
        EXPECT_EQ(n["tipoOperacao"], "E");
        EXPECT_EQ(n["remetenteId"], "777");
        EXPECT_TRUE(n["estimativaInicio"].is_null());
        EXPECT_EQ(n["ordemEspecial"], false);
        EXPECT_EQ(n["gerenteId"], 0);
    }
    EXPECT_EQ(n1["numero"], "5001");
    // This 777 is the number of the active CT-e; the equal value in remetenteId comes from the
    // company's parameters.
    EXPECT_EQ(n1["numeroCte"], "777");
    EXPECT_EQ(n1["dataEmissaoCte"], "2026-03-02T00:00:00.000Z");
    EXPECT_DOUBLE_EQ(numero(n1, "valorCte"), 1500.25);
    // numeroPedido carries the delivery id that Ravex returned, not the order number 940101, so a
    // delivery must have its id before its invoices are built.
    EXPECT_EQ(n1["numeroPedido"], "EN-PR-941");
    EXPECT_EQ(n2["numeroPedido"], "EN-PR-942");

    // each item under its own invoice, numbered in the invoice's order
    const auto it1 = pedidosEm(QStringLiteral("/viagens/555/entregas/EN-PR-941/notas/NF-5001/itens"));
    const auto it2 = pedidosEm(QStringLiteral("/viagens/555/entregas/EN-PR-942/notas/NF-5002/itens"));
    ASSERT_EQ(it1.size(), 2u);
    ASSERT_EQ(it2.size(), 1u);
    const Json i1 = corpo(it1[0]), i2 = corpo(it1[1]);
    EXPECT_EQ(membros(i1), (QStringList{"sequencia", "referenciaItem", "descricaoItem", "unidade", "valorUnitario", "quantidade", "pesoBruto",
                                        "pesoLiquido", "prioridade", "validoAte", "dataFabricacao", "produtoId"}));
    EXPECT_EQ(i1["sequencia"], "1");
    EXPECT_EQ(i1["prioridade"], "1");
    EXPECT_EQ(i2["sequencia"], "2");
    EXPECT_EQ(i1["valorUnitario"], "45.5");
    EXPECT_DOUBLE_EQ(numero(i1, "pesoBruto"), 10);     // kilograms: the quantity
    EXPECT_DOUBLE_EQ(numero(i2, "pesoBruto"), 10);     // 4 units of 2.5 kg
    EXPECT_EQ(i1["produtoId"], "PRD-1001");
    EXPECT_TRUE(i1["validoAte"].is_null());
    // Item numbering starts again at 1 for each invoice.
    EXPECT_EQ(corpo(it2[0])["sequencia"], "1");

    // The eight ids show that every reply was stored on the row it was made for. For example,
    // IT-5002-1 on item 941021 means first item of invoice 5002.
    EXPECT_EQ(idsRavex(), (QStringList{"R|555", "940101|EN-PR-941", "940102|EN-PR-942", "94101|NF-5001", "94102|NF-5002",
                                       "941011|IT-5001-1", "941012|IT-5001-2", "941021|IT-5002-1"}));
    // The trip is logged with an empty key, while each delivery has its order number. The delivery
    // rows are in sending order, 940102 before 940101.
    EXPECT_EQ(logDe("enviarViagemFaturada"), QStringList{"Confirmação de Envio de Viagem Faturada Concluído INCLUSÃO||Integração Concluida"});
    EXPECT_EQ(logDe("enviarEntregas"), (QStringList{"Confirmação de Envio de Entrega Concluído INCLUSÃO|940102|Integração Concluida",
                                                   "Confirmação de Envio de Entrega Concluído INCLUSÃO|940101|Integração Concluida"}));
    EXPECT_EQ(logDe("enviarItensNotasFiscais").size(), 3);

    // a second send finds everything and sends nothing
    ravexAceitaTudo(true);
    servidor().limpaPedidos();
    auto g = formulario(94, 9401);
    g->btn_EnviaClick(nullptr);
    // Look-ups are GET requests and pass; the login is the one POST allowed.
    for (const test::PedidoHttp& p : servidor().pedidos())
        EXPECT_TRUE(p.metodo == "GET" || p.caminho == QLatin1String("/token")) << p.caminho.toStdString();
    const QStringList l2 = g->linhas();
    for (const char* esperada : {"Viagem Faturada encontrada", "Viagem já está integrado com Ravex", "Entrega encontrada",
                                 "Entrega do pedido: 940101 já está integrado com Ravex",
                                 "Nota Fiscal Documento: 5001 Série: 1 já está integrado com Ravex",
                                 "Item Nota Fiscal: 941012 já está integrado com Ravex"})
        EXPECT_TRUE(l2.contains(QString::fromUtf8(esperada))) << esperada;
    EXPECT_EQ(l2.last(), QStringLiteral("Notas Fiscal Concluída"));
    EXPECT_TRUE(g->vViagemFaturada);

    // the cancellation: the reason code, every id cleared
    auto c = formulario(94, 9401);
    c->btnCancelaClick(nullptr);
    const auto cancela = pedidosEm(QStringLiteral("/viagens/555/cancelar"));
    ASSERT_EQ(cancela.size(), 1u);
    EXPECT_EQ(cancela[0].metodo, QByteArray("PUT"));
    EXPECT_EQ(cancela[0].corpo, QByteArray("{\"motivoId\":20020}"));
    // Cancelling the trip must empty the ids of its orders, invoices and items too. An id left
    // behind would make the next send take that row for already integrated and skip it.
    EXPECT_EQ(idsRavex(), (QStringList{"R|", "940101|", "940102|", "94101|", "94102|", "941011|", "941012|", "941021|"}));
    EXPECT_EQ(c->linhas().last(), QStringLiteral("Viagem Faturada cancelada com sucesso"));
    EXPECT_EQ(logDe("cancelarViagemFaturada"), QStringList{"Cancelamento Viagem Faturada Concluído INCLUSÃO||Integração Concluida"});
}

// Opens the form's queries directly, with no login or request, and first fixes the row counts of
// the normal state so that the empty results below mean something.
TEST_P(ViagemFaturadaDb, TheTripQueryLeavesOutTransshipmentsReturnsAndCancelledRomaneios)
{
    auto f = formulario(94, 9401);
    f->openQuerys(QStringLiteral("MonitoramentoRavex"));
    EXPECT_EQ(f->Q_ViagemFaturada.recordCount(), 1);
    // In the query the end is the departure plus one day, 1 March 06:00 to 2 March 06:00. The body
    // sent to Ravex uses the clock of the send instead, as the send test checks.
    EXPECT_EQ(f->Q_ViagemFaturada.fieldByName(QStringLiteral("estimativafim")).asDateTime(), QDateTime(QDate(2026, 3, 2), QTime(6, 0)));
    EXPECT_EQ(f->Q_Entregas.recordCount(), 2);
    // one row per active CT-e: the cancelled one gives none
    EXPECT_EQ(f->Q_NotasFiscais.recordCount(), 2);
    // company 0 stands for any
    f->vCodigoEmpresa = 0;
    f->openQuerys(QStringLiteral("MonitoramentoRavex"));
    EXPECT_EQ(f->Q_ViagemFaturada.recordCount(), 1);
    f->vCodigoEmpresa = 94;

    // Each case pairs a change with its undo, so the next one starts from the normal state and an
    // empty result has a single cause.
    const struct {
        const char* caso;
        const char* muda;
        const char* desfaz;
    } casos[] = {
        {"transshipment", "UPDATE KAVRO_VEN.ROMANEIO SET TRANSBORDO_CARGA = 1 WHERE SEQUENCIAL_ROMANEIO = 9401",
         "UPDATE KAVRO_VEN.ROMANEIO SET TRANSBORDO_CARGA = 0 WHERE SEQUENCIAL_ROMANEIO = 9401"},
        {"returned invoice", "INSERT INTO KAVRO_MAT.NOTA_DEVOLUCAO (ID_NOTA_DEVOLUCAO, SEQUENCIAL_NOTA_SAIDA) VALUES (1, 9402)",
         "DELETE FROM KAVRO_MAT.NOTA_DEVOLUCAO"},
        {"cancelled", "UPDATE KAVRO_VEN.ROMANEIO SET SITUACAO = 'C' WHERE SEQUENCIAL_ROMANEIO = 9401",
         "UPDATE KAVRO_VEN.ROMANEIO SET SITUACAO = NULL WHERE SEQUENCIAL_ROMANEIO = 9401"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The checks below are EXPECTs, which do not leave the loop when they fail, so the undo at
        // the end still runs.
        exec(QLatin1String(c.muda));
        f->openQuerys(QStringLiteral("MonitoramentoRavex"));
        EXPECT_TRUE(f->Q_ViagemFaturada.isEmpty());
        // Reading a field from a query without rows must give empty text.
        EXPECT_TRUE(textoCampoRavex(f->Q_ViagemFaturada, "identificador").isEmpty());
        if (QLatin1String(c.caso) == QLatin1String("cancelled")) {
            EXPECT_TRUE(f->Q_Entregas.isEmpty());
            // The item query is closed, given its three parameters by hand and opened again,
            // because new values count from the next opening. Invoice 94101 has two items, so an
            // empty result here comes from the cancelled shipment.
            f->Q_ItensNotasFiscais.close();
            f->Q_ItensNotasFiscais.paramByName(QStringLiteral("id_nota_fiscal")).setAsFloat(94101);
            f->Q_ItensNotasFiscais.paramByName(QStringLiteral("sequencial_romaneio")).setAsFloat(9401);
            f->Q_ItensNotasFiscais.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(94);
            f->Q_ItensNotasFiscais.open();
            EXPECT_TRUE(f->Q_ItensNotasFiscais.isEmpty());
        }
        exec(QLatin1String(c.desfaz));
    }
}

// Calls the steps one by one instead of clicking, because they differ in what they do on failure:
// some set vErro and return true, some return false, and one throws. vErro is reset before each
// step so that a flag left by the previous one cannot pass for its own.
TEST_P(ViagemFaturadaDb, RavexFailuresEndAsEachOperationsStyleSays)
{
    // a trip known at Ravex, so that its deliveries and invoices have their address
    exec("UPDATE KAVRO_VEN.ROMANEIO SET ID_VIAGEM_MONITORAMENTO = 555 WHERE SEQUENCIAL_ROMANEIO = 9401");
    // Recusa and NaoJson are answered with status 200 and their text reaches the form. Erro500 and
    // Silencio count as failed calls, where the form is left with an empty reply and status 0.
    enum class Falha { Recusa, NaoJson, Erro500, Silencio };
    const struct {
        const char* caso;
        Falha falha;
    } casos[] = {{"refused", Falha::Recusa}, {"not JSON", Falha::NaoJson}, {"500", Falha::Erro500}, {"silent", Falha::Silencio}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const int status = c.falha == Falha::Erro500 ? 500 : 200;
        const QByteArray texto = c.falha == Falha::NaoJson ? "<html>erro</html>" : c.falha == Falha::Erro500 ? "caiu" : R"({"success":false,"message":"recusado"})";
        // The silent case waits 0.3 seconds while the handler sleeps 1.2, so the client gives up
        // well before the answer. The other cases keep 5 seconds, so a slow machine does not turn
        // them into timeouts.
        setSetting(QStringLiteral("integracoes/tempo_limite_s"), c.falha == Falha::Silencio ? 0.3 : 5);
        // Status and text are copied because they belong to one round of the loop. The case is
        // held by reference, which is fine while the array lives, and that is until the test ends.
        auto responde = [&c, status, texto](const test::PedidoHttp&) {
            if (c.falha == Falha::Silencio)
                std::this_thread::sleep_for(std::chrono::milliseconds(1200));
            return jsonViagem(status, texto);
        };
        for (const char* caminho : {"/viagens/identificador/9401", "/viagens/555/entregas/PR-942"})
            servidor().rota("GET", QLatin1String(caminho), responde);
        for (const char* caminho : {"/viagens", "/viagens/555/entregas", "/viagens/555/entregas/EN-1/notas"})
            servidor().rota("POST", QLatin1String(caminho), responde);
        auto f = formulario(94, 9401);
        ASSERT_TRUE(f->Autenticacao(94, QStringLiteral("Authenticate")));
        f->openQuerys(QStringLiteral("MonitoramentoRavex"));
        const bool chamadaFalhou = c.falha == Falha::Erro500 || c.falha == Falha::Silencio;
        // On a failed call the body is not shown, not even the text sent with the 500, so the
        // expected messages have nothing between the dash and the comma.
        const QString resposta = chamadaFalhou ? QString() : QString::fromUtf8(texto);

        // the trip's look-up: a refusal is "not found"; a failed call is a failure with status 0
        f->vErro = false;
        if (!chamadaFalhou) {
            // A reply that is not JSON also counts as "not found" here, just like a refusal, so
            // this look-up returns true and the send could go on.
            EXPECT_TRUE(f->localizarViagemFaturadaIdentificador(94, QStringLiteral("localizarViagemFaturadaIdentificador")));
            EXPECT_EQ(f->linhas().last(), QStringLiteral("Viagem Faturada não encontrada"));
            EXPECT_FALSE(f->vErro);
        } else {
            EXPECT_FALSE(f->localizarViagemFaturadaIdentificador(94, QStringLiteral("localizarViagemFaturadaIdentificador")));
            EXPECT_TRUE(f->vErro);
            EXPECT_EQ(f->vStatusCode, 0);
            EXPECT_EQ(f->vRecurso, QStringLiteral("localizarViagemFaturadaIdentificador"));
            EXPECT_EQ(f->vIdentificador, QStringLiteral("Localiza Viagem Faturada Pendente"));
            EXPECT_EQ(f->linhas().last(), QStringLiteral("Atenção! Falha no Localiza Viagem Faturada - , verifique no console de integração"));
        }

        // the trip: a refusal shows the reply, sets vErro and goes on; a failed call returns false
        f->vErro = false;
        EXPECT_EQ(f->enviarViagemFaturada(94, QStringLiteral("enviarViagemFaturada")), !chamadaFalhou);
        EXPECT_TRUE(f->vErro);
        EXPECT_EQ(f->linhas().last(), chamadaFalhou ? QStringLiteral("Atenção! Falha no Envio de Viagem Faturada - , verique no console de integração")
                                                    : resposta);

        // a delivery
        f->vErro = false;
        // The delivery step works on the order named in vSequencialPedido. Order 940102 belongs to
        // client PR-942, the one whose look-up path was registered above.
        f->vSequencialPedido = 940102;
        EXPECT_EQ(f->enviarEntrega(94, QStringLiteral("enviarEntregas")), !chamadaFalhou);
        EXPECT_TRUE(f->vErro);
        if (chamadaFalhou) {
            // The recorded name is enviarEntrega, without the final s of the resource passed in.
            EXPECT_EQ(f->vRecurso, QStringLiteral("enviarEntrega"));
            EXPECT_EQ(f->vStatusCode, 0);
        }

        // an invoice: any failure is recorded and returns false, without vErro
        exec("UPDATE KAVRO_VEN.PEDIDO SET ID_ENTREGA_MONITORAMENTO = 'EN-1' WHERE SEQUENCIAL_PEDIDO = 940101");
        f->openQuerys(QStringLiteral("MonitoramentoRavex"));
        f->vErro = false;
        // Cleared so that the name checked below must come from the invoice step and not from the
        // delivery before it.
        f->vRecurso.clear();
        f->vSequencialNota = 94101;
        EXPECT_FALSE(f->enviarNotasFiscais(94, QStringLiteral("enviarNotasFiscais")));
        EXPECT_FALSE(f->vErro);
        EXPECT_EQ(f->vRecurso, QStringLiteral("enviarNotasFiscais"));
        EXPECT_EQ(f->vIdentificador, QStringLiteral("Envio de Notas Fiscais Pendente"));
        // The first 14 characters are the opening of the invoice body up to the sequence's value,
        // enough to show that the record keeps the JSON sent and not just an address.
        EXPECT_EQ(f->vJsonEnvio.left(14), QStringLiteral("{\"sequencia\":\""));
        EXPECT_EQ(f->linhas().last(), "Atenção! Falha no Envio de Notas Fiscais - " + resposta + ", verique no console de integração")
            << f->linhas().last().toStdString();
        // Put back to null so that the snapshot below, and the next case, start from orders
        // without a delivery id.
        exec("UPDATE KAVRO_VEN.PEDIDO SET ID_ENTREGA_MONITORAMENTO = NULL");

        // no id half-stored
        EXPECT_EQ(idsRavex(), (QStringList{"R|555", "940101|", "940102|", "94101|", "94102|", "941011|", "941012|", "941021|"}));
    }
    // a refused cancellation shows a "success" false reply and changes nothing; a failed one returns false
    servidor().rota("PUT", QStringLiteral("/viagens/555/cancelar"),
                    [](const test::PedidoHttp&) { return jsonViagem(200, R"({"success":false,"message":"em rota"})"); });
    {
        auto f = formulario(94, 9401);
        ASSERT_TRUE(f->Autenticacao(94, QStringLiteral("Authenticate")));
        // True means that the call was answered, not that the trip was cancelled. The refusal
        // shows in the memo and in the id 555, which stays in place.
        EXPECT_TRUE(f->cancelarViagemFaturada(94, QStringLiteral("cancelarViagemFaturada")));
        EXPECT_EQ(f->linhas().last(), QStringLiteral(R"({"success":false,"message":"em rota"})"));
        servidor().rota("PUT", QStringLiteral("/viagens/555/cancelar"), [](const test::PedidoHttp&) { return jsonViagem(500, "caiu"); });
        EXPECT_FALSE(f->cancelarViagemFaturada(94, QStringLiteral("cancelarViagemFaturada")));
        EXPECT_EQ(f->linhas().last(), QStringLiteral("Atenção! Falha no Cancelamento da Viagem Faturada - , verique no console de integração"));
        EXPECT_EQ(idsRavex().value(0), QStringLiteral("R|555"));
        // Neither the refused nor the failed cancellation writes a log row for this resource.
        EXPECT_TRUE(logDe("cancelarViagemFaturada").isEmpty());
    }

    // a missing resource for a flagging step: vErro and nothing sent; for a returning one: the silent abort
    exec("DELETE FROM KAVRO_MAT.INTEGRACAO_RECURSO WHERE NOME_RECURSO IN ('enviarViagemFaturada', 'enviarNotasFiscais')");
    servidor().limpaPedidos();
    auto f = formulario(94, 9401);
    ASSERT_TRUE(f->Autenticacao(94, QStringLiteral("Authenticate")));
    f->openQuerys(QStringLiteral("MonitoramentoRavex"));
    f->vErro = false;
    EXPECT_FALSE(f->enviarViagemFaturada(94, QStringLiteral("enviarViagemFaturada")));
    EXPECT_TRUE(f->vErro);
    // 999 marks a failure found before sending, as opposed to 0 for a call that failed and a real
    // code for a reply that was refused.
    EXPECT_EQ(f->vStatusCode, 999);
    EXPECT_EQ(f->vRecurso, QStringLiteral("enviarViagemFaturada"));
    EXPECT_THROW(f->enviarNotasFiscais(94, QStringLiteral("enviarNotasFiscais")), Abort);
    // The recorded requests were cleared before the login, so finding just /token shows that
    // neither step reached the server.
    for (const test::PedidoHttp& p : servidor().pedidos())
        EXPECT_EQ(p.caminho, QStringLiteral("/token"));
}

} // namespace

// Tests written with TEST_P do not run until their suite is instantiated with parameters. A new
// parametrised fixture in this style needs a line like this one too.
KAVRO_DB_TEST_SUITE(ViagemFaturadaDb);
