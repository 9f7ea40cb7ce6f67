// The trip sending of a shipment against a fake of the SOAP trip service on 127.0.0.1: the request
// element by element for a fixture shipment (deliveries of a place and of a client, a transhipment, an
// invoice without items, an item without lot summary), the presence cases, the cancellation's
// parameters, the row's status table, the text copies, the failures and a workstation whose decimal
// separator is a comma.
#include "FakeIntegracaoMonitoramento.h"
#include "IntegracaoTestSupport.h"
#include "integrations/U_IntegracaoMonitoramento.h"
#include "integrations/WSIntegracaoRavex.h"
#include "platform/xml/Xml.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>


using namespace kavro;
using namespace kavro::integrations;

namespace {

// The status test searches the whole request copy for this text, so it must not occur in any other
// fixture value.
const QString kSenhaRavex = QStringLiteral("S3nh@Ravex-77");

// Keeps document order and duplicates, so one comparison with a list catches a missing, an extra
// and a misplaced element alike.
QStringList nomesFilhos(const pugi::xml_node& no)
{
    QStringList nomes;
    for (const pugi::xml_node& e : xml::elements(no))
        nomes << xml::localName(e);
    return nomes;
}

// Every test starts from the same rows: shipment 700 with orders 801 and 802, its transhipment 701
// with order 803, and shipment 730, which has no orders yet. The expected numbers in the tests are
// derived from these rows, so a changed value here has to be followed through to them.
class IntegracaoMonitoramentoDb : public test::IntegracaoDbTest {
protected:
    void SetUp() override
    {
        test::IntegracaoDbTest::SetUp();
        // A skip in the base SetUp only leaves that function, so without this check the inserts
        // below would still run.
        if (IsSkipped())
            return;
        // The service has to exist before the parameter rows are written, because they store its
        // address.
        servico_ = std::make_unique<test::FakeServicoViagemSoap>();
        // This name is expected later in the row as the user who sent and who cancelled.
        db().session().userName = QStringLiteral("ANA");
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, CEP) VALUES (41, 'FRIGO', '11222333000181', '01001000')");
        // The company's CEP, the CEP row and this city are linked by their keys, and the trip's
        // CodigoOrigem is expected to be this city's 3550308.
        exec("INSERT INTO KAVRO_FIN.CIDADE (ID_CIDADE, DESCRICAO, CODIGO_MUNICIPIO_IBGE) VALUES (3550308, 'SAO PAULO', 3550308)");
        exec("INSERT INTO KAVRO_FIN.CEP (CEP, CODIGO_CIDADE) VALUES ('01001000', 3550308)");
        exec("INSERT INTO KAVRO_FIN.REGIAO_VENDA (SEQUENCIAL_REGIAO_VENDA, NOME) VALUES (5, 'CAPITAL')");
        // Company 41 is the complete case. Each of the others differs from it in one column only,
        // so a stopped send points to a single cause. Company 44 gets no row on purpose.
        parametros(41, 1, "R", servico_->endereco(), "frigo", kSenhaRavex);
        parametros(42, 0, "R", servico_->endereco(), "frigo", kSenhaRavex);
        parametros(43, 1, "T", servico_->endereco(), "frigo", kSenhaRavex);
        parametros(45, 1, "R", "", "frigo", kSenhaRavex);
        parametros(46, 1, "R", servico_->endereco(), "", kSenhaRavex);
        parametros(47, 1, "R", servico_->endereco(), "frigo", "");
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (900, 'JOSE')");
        exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, ID_ENTIDADE) VALUES (9, 'JOSE MOTORISTA', 900)");
        // The four decimals show that the trip's Peso is sent unrounded, unlike its Valor.
        exec("INSERT INTO KAVRO_PEC.PESAGEM (ID_PESAGEM, PESO_BRUTO) VALUES (3, 12345.6789)");
        exec("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, POSSUI_ROMANEIO_TRANSBORDO, SEQUENCIAL_REGIAO_VENDA,"
             " SEQUENCIAL_TRANSPORTADORA, CODIGO_MOTORISTA, PLACA_VEICULO, ID_PESAGEM, STATUS_MONITORAMENTO)"
             " VALUES (700, 41, 0, 5, 77, 9, 'ABC1D23', 3, 'P')");
        // Linked to 700 as its master shipment, so order 803 on this row becomes the third
        // delivery of trip 700.
        exec("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, SEQUENCIAL_ROMANEIO_MESTRE, TRANSBORDO_CARGA, CODIGO_EMPRESA)"
             " VALUES (701, 700, 1, 41)");
        // no sales region: the trip query finds no row
        exec("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, POSSUI_ROMANEIO_TRANSBORDO, STATUS_MONITORAMENTO)"
             " VALUES (730, 41, 0, 'P')");
        // Client 10 has its own address and coordinates, which differ from those of its delivery
        // place 50. The expected values therefore tell which of the two a delivery was filled
        // from. Client 11 has neither, which gives the zeros and blanks of the third delivery.
        exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC, ENDERECO, NUMERO, BAIRRO, CIDADE, LATITUDE, LONGITUDE)"
             " VALUES (10, 'MERCADO BOA VISTA', '44555666000181', 'RUA A', '10', 'CENTRO', 'CAMPINAS', -22.9, -47.06)");
        exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC) VALUES (11, 'ACOUGUE SUL', '77888999000181')");
        exec("INSERT INTO KAVRO_FIN.LOCAL_ENTREGA (SEQUENCIAL_LOCAL_ENTREGA, CODIGO_CLIENTE, CODIGO_LOCAL, LATITUDE, LONGITUDE,"
             " ENDERECO, NUMERO, BAIRRO, CIDADE) VALUES (50, 10, 'LJ-50', -23.5505, -46.6333, 'AV B', '200', 'SE', 'SAO PAULO')");
        exec("INSERT INTO KAVRO_FIN.REPRESENTANTE (CODIGO_REPRESENTANTE, RAZAO_SOCIAL, FONE, E_MAIL)"
             " VALUES (3, 'VENDAS LTDA', '1133334444', 'vendas@frigo.com.br')");
        // The only order with a delivery date. The trip and all three deliveries are expected to
        // carry this 2026-12-20 08:00 as their estimate.
        exec("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, SEQUENCIAL_LOCAL_ENTREGA,"
             " SEQUENCIAL_ROMANEIO, ORDEM_CARREGAMENTO, CODIGO_REPRESENTANTE, DATA_ENTREGA)"
             " VALUES (801, 41, 10, 50, 700, 1, 3, '2026-12-20 08:00:00')");
        // Place 0 matches no row, so this delivery falls back to the client: the CGC becomes its
        // code and RUA A 10 its address.
        exec("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, SEQUENCIAL_LOCAL_ENTREGA,"
             " SEQUENCIAL_ROMANEIO, ORDEM_CARREGAMENTO, CODIGO_REPRESENTANTE) VALUES (802, 41, 10, 0, 700, 2, 3)");
        exec("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, SEQUENCIAL_ROMANEIO, ORDEM_CARREGAMENTO)"
             " VALUES (803, 41, 11, 701, 3)");
        // The weights of 9001 and 9002 add up to the first delivery's 150.5. Their values add up
        // to 20.08, sent as 20.1. With the 7.5 of 9003 the trip reaches 27.58, sent as 27.6.
        nota(9001, 801, 700, "I", 1001, 10.04, 100.5, "'2026-12-18'");
        nota(9002, 801, 700, "I", 1002, 10.04, 50, "NULL");
        nota(9003, 802, 700, "I", 1003, 7.5, 20, "'2026-12-19'");
        // Belongs to the transhipment 701. Its 99 is expected neither in the trip's Valor nor in
        // the third delivery, which has zero totals and no invoices.
        nota(9004, 803, 701, "I", 1004, 99, 10, "NULL");
        // Situation C must be left out. The figures of 1000 are large enough that counting this
        // invoice would spoil every total of the first delivery and the trip.
        nota(9005, 801, 700, "C", 1005, 1000, 1000, "NULL");
        exec("INSERT INTO KAVRO_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('KG', 'QUILOGRAMA')");
        exec("INSERT INTO KAVRO_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('CX', 'CAIXA')");
        exec("INSERT INTO KAVRO_VEN.EMBALAGEM (ID_EMBALAGEM, DESCRICAO, PESO) VALUES (1, 'CAIXA PAPELAO', 0.5)");
        // One package of this product weighs 0.1 × 2 + 0.5 + 0.05 = 0.75, with the 0.5 taken from
        // packaging 1.
        exec("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, CODIGO_UNIDADE_MEDIDA, EMBALAGEM_INDIVIDUAL,"
             " QUANTIDADE_EMBALAGEM, ID_EMBALAGEM, TARA_PRODUCAO) VALUES (60, 1234, 'PICANHA', 'KG', 0.1, 2, 1, 0.05)");
        // Its unit is CX, while item 2 below is sold in KG. The expected QUILOGRAMA for that item
        // shows that the item's unit wins over the product's.
        exec("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, CODIGO_UNIDADE_MEDIDA)"
             " VALUES (61, 1235, 'COSTELA', 'CX')");
        // NULL leaves the unit to the product, here KG. The unit argument is SQL text, which is
        // why 'KG' in the next call brings its own quotes.
        item(1, 9001, 60, "NULL", 10.5, 45.123456, 10.5);
        item(2, 9001, 61, "'KG'", 3, 20, 30);
        item(3, 9003, 60, "NULL", 5, 40, 5);
        // the lot summary: order 801 ships by weight plus packaging (no lot weight), order 802 by its lot
        exec("INSERT INTO KAVRO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, MODO_EMBARQUE,"
             " QUANTIDADE_PESO, QUANTIDADE_FATURAR) VALUES (8011, 801, 60, 'N', 10, 2)");
        exec("INSERT INTO KAVRO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, MODO_EMBARQUE,"
             " QUANTIDADE_PESO, QUANTIDADE_FATURAR) VALUES (8021, 802, 60, 'N', 5, 1)");
        exec("INSERT INTO KAVRO_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, DATA_PRODUCAO, DATA_VALIDADE, TARA_TOTAL)"
             " VALUES (500, '2026-12-01', '2027-01-10', 1.2)");
        exec("INSERT INTO KAVRO_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, DATA_PRODUCAO, DATA_VALIDADE, TARA_TOTAL)"
             " VALUES (501, '2026-12-02', '2027-01-11', 1.2)");
        exec("INSERT INTO KAVRO_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, ID_LOTE_ENTRADA, PESO)"
             " VALUES (1, 8011, 500, 0)");
        // The lot weight 5 plus TARA_TOTAL 1.2 gives the gross weight 6.2 expected for order 802.
        // The packaging rule would give 5 + 0.75 × 1 = 5.75, so the test can tell the two paths
        // apart.
        exec("INSERT INTO KAVRO_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, ID_LOTE_ENTRADA, PESO)"
             " VALUES (2, 8021, 501, 5)");
    }
    // GoogleTest calls this after a skipped SetUp too. The pointer is then still empty and the
    // reset does nothing.
    void TearDown() override
    {
        servico_.reset();
        test::IntegracaoDbTest::TearDown();
    }

    // Writes one company's parameters. The fixed columns are expected in the requests: 12 as the
    // cancellation's Anomalia, and REFRIGERADO, -2 and 4 as the trip's type and temperature range.
    void parametros(int empresa, int utiliza, const char* layout, const QString& url, const char* usuario, const QString& senha)
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_MONITORAMENTO_VIAGEM, LAYOUT_INTEGRACAO, WEB_SERVICE_URL,"
                << " WEB_SERVICE_USUARIO, WEB_SERVICE_SENHA, CODIGO_CANCELAMENTO, TIPO_MONITORAMENTO, TEMPERATURA_MINIMA, TEMPERATURA_MAXIMA)"
                << " VALUES (:E, :U, :L, :URL, :USUARIO, :SENHA, '12', 'REFRIGERADO', -2, 4)";
        q.paramByName("E").setAsInteger(empresa);
        q.paramByName("U").setAsInteger(utiliza);
        q.paramByName("L").setAsString(QString::fromLatin1(layout));
        q.paramByName("URL").setAsString(url);
        q.paramByName("USUARIO").setAsString(QString::fromLatin1(usuario));
        q.paramByName("SENHA").setAsString(senha);
        q.execSql();
    }
    // The net weight is always peso - 1, so 100.5 gives the 99.5 expected in the request. The
    // saida argument is inserted as SQL text and must be NULL or a date with its own quotes.
    // Fifteen significant digits keep a value such as 10.04 free of binary rounding noise.
    void nota(int seq, int pedido, int romaneio, const char* situacao, int numero, double valor, double peso, const char* saida)
    {
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO, SITUACAO,"
                            " NOTA_SAIDA, SERIE, VALOR_TOTAL, PESO_BRUTO, PESO_LIQUIDO, OBSERVACOES_CORPO, OBSERVACOES_ADICIONAIS, DATA_SAIDA)"
                            " VALUES (%1, %2, %3, '%4', %5, '1', %6, %7, %8, 'FRAGIL', 'REFRIGERAR', %9)")
                 .arg(seq).arg(pedido).arg(romaneio).arg(QLatin1String(situacao)).arg(numero)
                 .arg(QString::number(valor, 'g', 15), QString::number(peso, 'g', 15), QString::number(peso - 1, 'g', 15),
                      QLatin1String(saida)));
    }
    // As in nota, the unit is SQL text: either NULL or a code in quotes. A unit code without
    // quotes would be read as a column name.
    void item(int id, int nota, int produto, const char* unidade, double qtd, double valor, double peso)
    {
        exec(QStringLiteral("INSERT INTO KAVRO_VEN.ITEM_SAIDA_PRODUTO (ID_ITEM_SAIDA_PRODUTO, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PRODUTO,"
                            " CODIGO_UNIDADE_MEDIDA, QUANTIDADE, VALOR_UNITARIO, PESO) VALUES (%1, %2, %3, %4, %5, %6, %7)")
                 .arg(id).arg(nota).arg(produto).arg(QLatin1String(unidade), QString::number(qtd, 'g', 15), QString::number(valor, 'g', 15),
                                                     QString::number(peso, 'g', 15)));
    }

    struct Envio {
        QString xmlEnvio, xmlRetorno, mensagem;
        // No test expects 99, so a call that leaves the code unassigned is noticed.
        int codigo = 99;
    };
    // The defaults are the case that succeeds: shipment 700, company 41, row updated. Every call
    // uses a new TIntegracaoMonitoramento, so nothing kept in the object can pass from one send to
    // the next.
    Envio envia(double romaneio = 700, double empresa = 41, bool atualizar = true)
    {
        Envio e;
        TIntegracaoMonitoramento().enviarViagemMonitoramento(e.xmlEnvio, e.xmlRetorno, e.codigo, empresa, romaneio, atualizar, e.mensagem);
        return e;
    }
    // The Cnpj argument is passed as a null text. The cancellation has no parameter for a request
    // copy, so xmlEnvio stays empty in the result.
    Envio cancela(int idViagem = 4321, const QString& identificador = QStringLiteral("700"), double empresa = 41, bool atualizar = true)
    {
        Envio e;
        TIntegracaoMonitoramento().cancelarViagemMonitoramento(idViagem, identificador, QString(), empresa, e.xmlRetorno, e.codigo,
                                                               atualizar, e.mensagem);
        return e;
    }
    // The operation element of the last request the service received.
    pugi::xml_node ultimaOperacao(pugi::xml_document& doc)
    {
        // The node returned is only a handle into doc, so the caller must keep doc alive while
        // using it. If no request has arrived, an empty node comes back.
        const auto pedidos = servico_->pedidos();
        if (pedidos.empty())
            return {};
        xml::parse(doc, pedidos.back().corpo);
        return xml::firstElement(xml::child(doc.document_element(), "Body"));
    }
    QString situacao(int romaneio)
    {
        // The six columns come back as one text joined with bars, and the tests address them by
        // position: 0 status, 1 send date, 2 sender, 3 protocol, 4 cancellation date, 5 cancelling
        // user. Reordering the SELECT breaks those checks. A shipment that does not exist gives a
        // null text.
        const QStringList l = linhas(QStringLiteral("SELECT STATUS_MONITORAMENTO, DATA_ENVIO_MONITORAMENTO, USUARIO_ENVIO_MONITORAMENTO,"
                                                    " PROTOCOLO_ENVIO_MONI, DATA_CANCELAMENTO_MONI, USUARIO_CANCELAMENTO_MONI"
                                                    " FROM KAVRO_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = %1").arg(romaneio));
        return l.value(0);
    }

    // Held by pointer so that it can start after the skip check and stop before the base class
    // tears down.
    std::unique_ptr<test::FakeServicoViagemSoap> servico_;
};

// Walks the request from the envelope down to single items. Each level first compares the complete
// list of element names and then the values, since a value check alone would not notice an extra
// element.
TEST_P(IntegracaoMonitoramentoDb, TheTripRequestElementByElement)
{
    servico_->responde(4321, QStringLiteral("Viagem importada"));
    const Envio e = envia();
    EXPECT_EQ(e.codigo, 4321);
    // The message shown to the user joins the service's code and text with a hyphen.
    EXPECT_EQ(e.mensagem, QStringLiteral("4321 - Viagem importada"));

    const auto pedidos = servico_->pedidos();
    ASSERT_EQ(pedidos.size(), 1u);
    // The request's namespace is this fixed text, whereas the text copy of the same request
    // carries the address of the service instead, as TheRowsStatusTable checks.
    const QString ns = QStringLiteral("http://127.0.0.1/sivirafull/Service.asmx");
    // The double quotes are part of the SOAPAction value, which is the namespace followed by the
    // operation name.
    EXPECT_EQ(pedidos[0].acao, ('"' + ns + QStringLiteral("/ImportarViagem\"")).toUtf8());
    pugi::xml_document doc;
    const pugi::xml_node op = ultimaOperacao(doc);
    EXPECT_EQ(xml::localName(op), QStringLiteral("ImportarViagem"));
    EXPECT_EQ(QString::fromUtf8(op.attribute("xmlns").value()), ns);
    EXPECT_EQ(nomesFilhos(op), (QStringList{"Login", "Senha", "Viagem"}));
    EXPECT_EQ(xml::textAt(op, "Login"), QStringLiteral("frigo"));
    EXPECT_EQ(xml::textAt(op, "Senha"), kSenhaRavex);

    const pugi::xml_node v = xml::child(op, "Viagem");
    // never-assigned texts and date-times are left out; integers and flags go as 0 and false
    EXPECT_EQ(nomesFilhos(v), (QStringList{"Identificador", "EstimativaInicio", "EstimativaFim", "IdCliente", "IdEmbarcador", "IdUnidade",
                                           "CNPJUnidade", "IdCooperativa", "IdTransportadora", "CodigoOrigem", "Origem", "CodigoDestino",
                                           "Destino", "TemperaturaMinima", "TemperaturaMaxima", "Produto", "Observacoes", "Motorista",
                                           "Placa", "FoneMotorista", "Tipo", "Peso", "Valor", "Cubagem", "ViagemPrioritaria", "Entregas",
                                           "QtdCaixas", "PossuiOrdemEspecial"}));
    // The stored 08:00 is sent as 08:00 with a Z behind it, without any conversion from local
    // time.
    const QList<QPair<const char*, QString>> viagem = {
        {"Identificador", "700"},
        {"EstimativaInicio", "2026-12-20T08:00:00.000Z"},
        {"EstimativaFim", "2026-12-20T08:00:00.000Z"},
        {"IdCliente", "0"},
        {"CNPJUnidade", "11222333000181"},
        {"IdTransportadora", "77"},
        {"CodigoOrigem", "3550308"},
        {"Origem", " "},
        {"CodigoDestino", "5"},
        {"Destino", "CAPITAL"},
        {"TemperaturaMinima", "-2"},
        {"TemperaturaMaxima", "4"},
        {"Motorista", "JOSE MOTORISTA"},
        {"Placa", "ABC1D23"},
        {"FoneMotorista", ""},   // the driver's entity has no phone: present and empty
        {"Tipo", "REFRIGERADO"},
        {"Peso", "12345.6789"},
        {"Valor", "27.6"},       // 10.04 + 10.04 + 7.5, one decimal
        {"Cubagem", "0"},
        {"QtdCaixas", "0"},
        {"PossuiOrdemEspecial", "false"},
    };
    for (const auto& [nome, valor] : viagem)
        EXPECT_EQ(xml::textAt(v, nome), valor) << nome;
    // An empty text in the table above does not prove that the element was sent, so its presence
    // is checked separately.
    EXPECT_TRUE(xml::child(v, "FoneMotorista"));

    const std::vector<pugi::xml_node> entregas = xml::elements(xml::child(v, "Entregas"));
    // The checks below index into this list, so a wrong count has to end the test here.
    ASSERT_EQ(entregas.size(), 3u);
    EXPECT_EQ(nomesFilhos(entregas[0]),
              (QStringList{"Sequencia", "Codigo", "Referencia", "Latitude", "Longitude", "EstimativaInicio", "EstimativaFim", "Peso",
                           "Cubagem", "Valor", "Endereco", "Bairro", "Cidade", "NotasFiscais", "QtdCaixas", "TempoEntrega"}));
    // place, client without place, transhipped client whose orders have no representative
    const QList<QStringList> casos = {
        {"1", "LJ-50", "MERCADO BOA VISTA", "-23.5505", "-46.6333", "150.5", "20.1", "AV B 200", "SE", "SAO PAULO", "2"},
        {"2", "44555666000181", "MERCADO BOA VISTA", "-22.9", "-47.06", "20.0", "7.5", "RUA A 10", "CENTRO", "CAMPINAS", "1"},
        {"3", "77888999000181", "ACOUGUE SUL", "0", "0", "0.0", "0.0", " ", "", "", "0"},
    };
    // Columns 5 and 6 are totals over the delivery's invoices with one decimal, which is why a
    // weight of 20 reads 20.0 and no invoices read 0.0. The last column is the number of invoices.
    for (size_t i = 0; i < entregas.size(); ++i) {
        const pugi::xml_node en = entregas[i];
        const QStringList& c = casos[int(i)];
        EXPECT_EQ(xml::localName(en), QStringLiteral("Entrega"));
        EXPECT_EQ(xml::textAt(en, "Sequencia"), c[0]) << i;
        EXPECT_EQ(xml::textAt(en, "Codigo"), c[1]) << i;
        EXPECT_EQ(xml::textAt(en, "Referencia"), c[2]) << i;
        EXPECT_EQ(xml::textAt(en, "Latitude"), c[3]) << i;
        EXPECT_EQ(xml::textAt(en, "Longitude"), c[4]) << i;
        EXPECT_EQ(xml::textAt(en, "Peso"), c[5]) << i;
        EXPECT_EQ(xml::textAt(en, "Valor"), c[6]) << i;
        // Street and number are joined with a blank, so a client without either still sends a
        // single blank.
        EXPECT_EQ(xml::textAt(en, "Endereco"), c[7]) << i;
        EXPECT_EQ(xml::textAt(en, "Bairro"), c[8]) << i;
        EXPECT_EQ(xml::textAt(en, "Cidade"), c[9]) << i;
        EXPECT_EQ(QString::number(xml::elements(xml::child(en, "NotasFiscais")).size()), c[10]) << i;
        EXPECT_EQ(xml::textAt(en, "EstimativaInicio"), QStringLiteral("2026-12-20T08:00:00.000Z")) << i;
        EXPECT_FALSE(xml::child(en, "TipoCliente")) << i;
    }
    EXPECT_TRUE(xml::child(entregas[2], "NotasFiscais"));   // an empty list is present

    const std::vector<pugi::xml_node> notas = xml::elements(xml::child(entregas[0], "NotasFiscais"));
    ASSERT_EQ(notas.size(), 2u);
    // The two invoices may arrive in either order, so they are told apart by number: 1001 has the
    // items and 1002 has none.
    const pugi::xml_node n = notas[0].child("Numero").text().as_int() == 1001 ? notas[0] : notas[1];
    const pugi::xml_node semItens = notas[0].child("Numero").text().as_int() == 1001 ? notas[1] : notas[0];
    // The invoice keeps its exact value of 10.04, since only the totals of delivery and trip are
    // cut to one decimal. Observacoes joins the two note columns with a blank.
    const QList<QPair<const char*, QString>> nota = {
        {"Sequencia", "1"},         {"Numero", "1001"},          {"Serie", "1"},
        {"TipoOperacao", "E"},      {"Referencia", "MERCADO BOA VISTA"},
        {"EstimativaInicio", "2026-12-20T08:00:00.000Z"},        {"Peso", "100.5"},
        {"PesoLiquido", "99.5"},    {"Cubagem", "0"},            {"Valor", "10.04"},
        {"Observacoes", "FRAGIL REFRIGERAR"},                    {"CodigoVendedor", "3"},
        {"CodigoPromotor", " "},    {"NomeVendedor", "VENDAS LTDA"},
        {"FoneVendedor", "1133334444"}, {"EmailVendedor", "vendas@frigo.com.br"},
        {"NomeGerente", " "},       {"DivisaoEmpresarial", "1"}, {"QtdCaixas", "0"},
        {"OrdemEspecial", "false"}, {"NumeroPedido", "0"},
    };
    for (const auto& [nome, valor] : nota)
        EXPECT_EQ(xml::textAt(n, nome), valor) << nome;
    EXPECT_FALSE(xml::child(n, "IdVendedor"));
    EXPECT_FALSE(xml::child(n, "NumeroOrdem"));
    // An invoice without items still sends the Itens element, only with nothing inside it.
    EXPECT_TRUE(xml::child(semItens, "Itens"));
    EXPECT_TRUE(xml::elements(xml::child(semItens, "Itens")).empty());

    const std::vector<pugi::xml_node> itens = xml::elements(xml::child(n, "Itens"));
    ASSERT_EQ(itens.size(), 2u);
    EXPECT_EQ(nomesFilhos(itens[0]),
              (QStringList{"Sequencia", "Codigo", "Descricao", "Unidade", "Quantidade", "ValorUnitario", "PesoUnitario", "PesoTotalBruto",
                           "PesoTotalLiquido", "PesoLiquidoUnitario", "CubagemUnitaria", "Lote", "ValidoAte", "FabricadoEm", "DiasValidade"}));
    // The expected days depend on today's date, so they are computed rather than written down. The
    // integer division drops the part of a day.
    const qint64 dias = QDateTime::currentDateTime().secsTo(QDateTime(QDate(2027, 1, 10), QTime(0, 0))) / 86400;
    // Column 6 serves both PesoUnitario and PesoTotalLiquido. An item without lot dates does not
    // omit them but sends 1899-12-30, day zero of the OLE date count.
    const QList<QStringList> casosItens = {
        // with its lot summary: shipped weight 10 + (0.1 × 2 + 0.5 + 0.05) × 2
        {"1", "1234", "PICANHA", "QUILOGRAMA", "10.5", "45.123456", "10.5", "11.5", "2027-01-10T00:00:00.000Z", "2026-12-01T00:00:00.000Z"},
        // no lot summary; the item's own unit
        {"2", "1235", "COSTELA", "QUILOGRAMA", "3", "20", "30", "0", "1899-12-30T00:00:00.000Z", "1899-12-30T00:00:00.000Z"},
    };
    for (size_t i = 0; i < itens.size(); ++i) {
        const QStringList& c = casosItens[int(i)];
        EXPECT_EQ(xml::textAt(itens[i], "Sequencia"), c[0]) << i;
        EXPECT_EQ(xml::textAt(itens[i], "Codigo"), c[1]) << i;
        EXPECT_EQ(xml::textAt(itens[i], "Descricao"), c[2]) << i;
        EXPECT_EQ(xml::textAt(itens[i], "Unidade"), c[3]) << i;
        EXPECT_EQ(xml::textAt(itens[i], "Quantidade"), c[4]) << i;
        EXPECT_EQ(xml::textAt(itens[i], "ValorUnitario"), c[5]) << i;
        EXPECT_EQ(xml::textAt(itens[i], "PesoUnitario"), c[6]) << i;
        EXPECT_EQ(xml::textAt(itens[i], "PesoTotalLiquido"), c[6]) << i;
        EXPECT_EQ(xml::textAt(itens[i], "PesoTotalBruto"), c[7]) << i;
        EXPECT_EQ(xml::textAt(itens[i], "ValidoAte"), c[8]) << i;
        EXPECT_EQ(xml::textAt(itens[i], "FabricadoEm"), c[9]) << i;
        EXPECT_EQ(xml::textAt(itens[i], "Lote"), QStringLiteral(" ")) << i;
        EXPECT_EQ(xml::textAt(itens[i], "PesoLiquidoUnitario"), QStringLiteral("0")) << i;
    }
    // The service code and this test read the clock at different moments and may round
    // differently, so one day of difference is accepted.
    EXPECT_NEAR(xml::textAt(itens[0], "DiasValidade").toInt(), dias, 1);
    EXPECT_EQ(xml::textAt(itens[1], "DiasValidade"), QStringLiteral("0"));

    // the client's delivery: its lot gives tare 1 + lot weight
    const pugi::xml_node itemCliente = xml::firstElement(xml::child(xml::firstElement(xml::child(entregas[1], "NotasFiscais")), "Itens"));
    EXPECT_EQ(xml::textAt(itemCliente, "PesoTotalBruto"), QStringLiteral("6.2"));
}

// Covers two edges of the trip builder: a shipment its query cannot find, and an invoice with more
// items than the item number can count.
TEST_P(IntegracaoMonitoramentoDb, ATripWithoutItsRowAndAnInvoiceOf300Items)
{
    servico_->responde(5, QStringLiteral("ok"));
    // With no row found, the texts, the dates and the deliveries are all missing, and what remains
    // are the numbers and flags that are sent even when nothing was assigned. The request still
    // goes out.
    envia(730);
    pugi::xml_document doc;
    const pugi::xml_node v = xml::child(ultimaOperacao(doc), "Viagem");
    EXPECT_EQ(nomesFilhos(v), (QStringList{"IdCliente", "IdEmbarcador", "IdUnidade", "IdCooperativa", "IdTransportadora",
                                           "TemperaturaMinima", "TemperaturaMaxima", "Peso", "Valor", "Cubagem", "ViagemPrioritaria",
                                           "QtdCaixas", "PossuiOrdemEspecial"}));

    // The region was all the trip query lacked, so from here on it finds shipment 730.
    exec("UPDATE KAVRO_VEN.ROMANEIO SET SEQUENCIAL_REGIAO_VENDA = 5 WHERE SEQUENCIAL_ROMANEIO = 730");
    exec("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, SEQUENCIAL_ROMANEIO, ORDEM_CARREGAMENTO,"
         " CODIGO_REPRESENTANTE) VALUES (830, 41, 11, 730, 1, 3)");
    nota(9300, 830, 730, "I", 3000, 1, 1, "NULL");
    // The ids start at 1001 to stay clear of items 1 to 3 of the fixture.
    for (int i = 1; i <= 300; ++i)
        item(1000 + i, 9300, 61, "NULL", 1, 1, 1);
    // Builds the record directly instead of sending it, so the items can be read without going
    // through XML.
    RegistroSoap viagem(kTipoViagem);
    gerarViagemRomaneio(viagem, 730);
    const auto& itens = viagem.lista("Entregas").at(0).lista("NotasFiscais").at(0).lista("Itens");
    ASSERT_EQ(itens.size(), 300u);
    // The item number wraps at 256. Item 255 still gets 255, item 256 gets 0, and item 300 gets
    // 300 - 256 = 44.
    EXPECT_EQ(itens[254].inteiro("Sequencia"), 255);
    EXPECT_EQ(itens[255].inteiro("Sequencia"), 0);
    EXPECT_EQ(itens[299].inteiro("Sequencia"), 44);
    // These items have no unit of their own, so they take CX from product 61, described as CAIXA.
    EXPECT_EQ(itens[0].texto("Unidade"), QStringLiteral("CAIXA"));
}

// The steps build on each other and must stay in this order: an accepted send sets A, a refused
// cancellation keeps it, an accepted one sets C, and a refused send sets P.
TEST_P(IntegracaoMonitoramentoDb, TheRowsStatusTable)
{
    // accepted
    servico_->responde(4321, QStringLiteral("Viagem importada"));
    Envio e = envia();
    QStringList s = situacao(700).split(QLatin1Char('|'));
    EXPECT_EQ(s.value(0), QStringLiteral("A"));
    // The date is the moment of sending, so the test can only require that it was filled.
    EXPECT_FALSE(s.value(1).isEmpty());
    EXPECT_EQ(s.value(2), QStringLiteral("ANA"));
    // Compared as a number, because the text form of a numeric column is of no interest here.
    EXPECT_EQ(s.value(3).toDouble(), 4321);
    const QStringList copias = linhas(QStringLiteral("SELECT XML_ENVIO_MONITORAMENTO, XML_RETORNO_MONITORAMENTO FROM KAVRO_VEN.ROMANEIO"
                                                     " WHERE SEQUENCIAL_ROMANEIO = 700"));
    ASSERT_EQ(copias.size(), 1);
    // Checking the start here and the end below compares both columns without splitting at a bar
    // that the XML itself might contain.
    EXPECT_TRUE(copias[0].startsWith(e.xmlEnvio + QLatin1Char('|')));
    EXPECT_TRUE(copias[0].endsWith(QLatin1Char('|') + e.xmlRetorno));

    // the copies: the login, never the password; the reply's two nested "…Response" elements
    EXPECT_TRUE(e.xmlEnvio.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>")));
    EXPECT_FALSE(e.xmlEnvio.contains(kSenhaRavex));
    pugi::xml_document envio, retorno;
    xml::parse(envio, e.xmlEnvio);
    const pugi::xml_node opEnvio = xml::firstElement(xml::child(envio.document_element(), "Body"));
    EXPECT_EQ(QString::fromUtf8(opEnvio.attribute("xmlns").value()), servico_->endereco());
    EXPECT_EQ(xml::textAt(opEnvio, "Login"), QStringLiteral("frigo"));
    EXPECT_TRUE(xml::child(opEnvio, "Senha"));
    EXPECT_EQ(xml::textAt(opEnvio, "Senha"), QString());
    // The copy has its own text format: flags are written False, where the request says false.
    EXPECT_EQ(xml::textAt(opEnvio, "Viagem/PossuiOrdemEspecial"), QStringLiteral("False"));
    EXPECT_EQ(xml::textAt(opEnvio, "Viagem/Valor"), QStringLiteral("27.6"));
    EXPECT_EQ(xml::textAt(opEnvio, "Viagem/NumeroOrdemCarregamento"), QString());
    // The copy also lists elements that the request leaves out because they were never assigned,
    // such as this one.
    EXPECT_TRUE(xml::child(xml::child(opEnvio, "Viagem"), "InicioCarregamento"));
    // The copy shows date-times in the workstation's local time, counting the 08:00 as UTC: at
    // UTC-3 it reads 05:00. Computing the expected text here lets the test pass in any time zone.
    const QString local = QDateTime(QDate(2026, 12, 20), QTime(8, 0), QTimeZone::utc()).toLocalTime().toString("yyyy-MM-dd HH:mm:ss");
    EXPECT_EQ(xml::textAt(opEnvio, "Viagem/EstimativaInicio"), local);
    EXPECT_EQ(xml::textAt(opEnvio, "Viagem/Entregas/Entrega/NotasFiscais/NotaFiscal/Itens/Item/ValorUnitario"), QStringLiteral("45.123456"));
    xml::parse(retorno, e.xmlRetorno);
    EXPECT_EQ(xml::textAt(retorno.document_element(), "Body/ImportarViagemResponse/ImportarViagemResponse/Id"), QStringLiteral("4321"));
    EXPECT_EQ(xml::textAt(retorno.document_element(), "Body/ImportarViagemResponse/ImportarViagemResponse/Mensagem"),
              QStringLiteral("Viagem importada"));

    // cancellation refused: the row stays as it was, so the managers try again
    servico_->responde(-3, QStringLiteral("Viagem em andamento"));
    e = cancela();
    EXPECT_EQ(e.codigo, -3);
    EXPECT_EQ(e.mensagem, QStringLiteral("-3 - Viagem em andamento"));
    EXPECT_EQ(situacao(700).section(QLatin1Char('|'), 0, 0), QStringLiteral("A"));
    // A lone bar means that both cancellation columns, date and user, are still empty.
    EXPECT_EQ(situacao(700).section(QLatin1Char('|'), 4, 5), QStringLiteral("|"));
    pugi::xml_document doc;
    const pugi::xml_node op = ultimaOperacao(doc);
    // The closing quote belongs to the SOAPAction value, so it is part of the ending compared
    // here.
    EXPECT_EQ(servico_->pedidos().back().acao.endsWith("/CancelarViagem\""), true);
    EXPECT_EQ(nomesFilhos(op), (QStringList{"Login", "Senha", "IdViagem", "Identificador", "Cnpj", "Anomalia"}));
    EXPECT_EQ(xml::textAt(op, "IdViagem"), QStringLiteral("4321"));
    EXPECT_EQ(xml::textAt(op, "Identificador"), QStringLiteral("700"));
    // Cnpj was passed as a null text and is sent all the same, unlike the unassigned texts of a
    // trip.
    EXPECT_TRUE(xml::child(op, "Cnpj"));
    // Taken from CODIGO_CANCELAMENTO in the company's parameters, not from an argument of the
    // call.
    EXPECT_EQ(xml::textAt(op, "Anomalia"), QStringLiteral("12"));
    EXPECT_EQ(xml::textAt(op, "Senha"), kSenhaRavex);

    // cancellation accepted
    servico_->responde(4321, QStringLiteral("Viagem cancelada"));
    e = cancela();
    EXPECT_EQ(e.codigo, 4321);
    s = situacao(700).split(QLatin1Char('|'));
    EXPECT_EQ(s.value(0), QStringLiteral("C"));
    EXPECT_FALSE(s.value(4).isEmpty());
    EXPECT_EQ(s.value(5), QStringLiteral("ANA"));
    pugi::xml_document copiaCancelamento;
    xml::parse(copiaCancelamento, e.xmlRetorno);
    EXPECT_EQ(xml::textAt(copiaCancelamento.document_element(), "Body/CancelarViagemResponse/CancelarViagemResponse/Id"),
              QStringLiteral("4321"));

    // send refused: "P" and the three null
    servico_->responde(0, QStringLiteral("Placa não cadastrada"));
    e = envia();
    EXPECT_EQ(e.codigo, 0);
    EXPECT_EQ(e.mensagem, QStringLiteral("0 - Placa não cadastrada"));
    s = situacao(700).split(QLatin1Char('|'));
    // Only status, send date, sender and protocol are compared. The cancellation columns filled by
    // the step before are left out of this check.
    EXPECT_EQ(s.mid(0, 4), (QStringList{"P", "", "", ""}));

    // Atualizar false writes nothing
    exec("UPDATE KAVRO_VEN.ROMANEIO SET XML_ENVIO_MONITORAMENTO = NULL WHERE SEQUENCIAL_ROMANEIO = 700");
    const QString antes = situacao(700);
    servico_->responde(77, QStringLiteral("ok"));
    e = envia(700, 41, false);
    // The caller still receives the service's code, as only the writing to the row is switched
    // off.
    EXPECT_EQ(e.codigo, 77);
    EXPECT_EQ(situacao(700), antes);
    EXPECT_EQ(linhas("SELECT XML_ENVIO_MONITORAMENTO FROM KAVRO_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 700"), QStringList{QString()});
    e = cancela(77, QStringLiteral("700"), 41, false);
    EXPECT_EQ(situacao(700), antes);
}

// Parameters are read before anything is sent, for a send and for a cancellation alike. Monitoring
// that does not apply to the company stops silently with an empty message, while an incomplete
// setup names the value that is missing. The code is -1 either way, so only the message tells the
// two apart.
TEST_P(IntegracaoMonitoramentoDb, ParametersThatStopTheSend)
{
    struct Caso {
        double empresa;
        QString mensagem;
    };
    const Caso casos[] = {
        {44, {}},   // no parameter row
        {42, {}},   // monitoring off
        {43, {}},   // another layout
        {45, QStringLiteral("URL do webservice não está parametrizado!")},
        {46, QStringLiteral("O Usuário do webservice não está parametrizado!")},
        {47, QStringLiteral("A Senha do webservice não está parametrizado!")},
    };
    const QString antes = situacao(700);
    // Company 41 is not in the list, so no call in this loop may reach the service, which is
    // checked after it.
    for (const Caso& c : casos) {
        Envio e = envia(700, c.empresa);
        EXPECT_EQ(e.codigo, -1) << c.empresa;
        EXPECT_EQ(e.mensagem, c.mensagem) << c.empresa;
        EXPECT_TRUE(e.xmlEnvio.isEmpty()) << c.empresa;
        e = cancela(4321, QStringLiteral("700"), c.empresa);
        EXPECT_EQ(e.codigo, -1) << c.empresa;
        EXPECT_EQ(e.mensagem, c.mensagem) << c.empresa;
    }
    EXPECT_TRUE(servico_->pedidos().empty());
    EXPECT_EQ(situacao(700), antes);
}

// Every failure yields code -1 and a message with the same prefix, and none of them changes the
// row.
TEST_P(IntegracaoMonitoramentoDb, FailuresOfTheServiceLeaveTheRowUntouched)
{
    test::ScopedSettings configuracoes;
    // Keeps the two unanswered calls near the end short, as each has to wait for the time limit.
    configuracoes.set(QStringLiteral("ravex_soap/tempo_maximo_ms"), 400);
    const QString antes = situacao(700);
    const QString ns = QStringLiteral("http://127.0.0.1/sivirafull/Service.asmx");
    const QString prefixo = QStringLiteral("Falha no envio do XML. Erro: ");

    // A SOAP fault is a readable answer, so its own text follows the prefix.
    servico_->respondeFalha(QStringLiteral("Servidor indisponível"));
    Envio e = envia();
    EXPECT_EQ(e.mensagem, prefixo + QStringLiteral("Servidor indisponível"));
    EXPECT_EQ(e.codigo, -1);
    EXPECT_FALSE(e.xmlEnvio.isEmpty());   // the request copy made before the call comes back
    EXPECT_TRUE(e.xmlRetorno.isEmpty());

    // A reply that is not SOAP is reported by its HTTP status instead. The message names the
    // namespace address rather than the one the request was sent to.
    servico_->respondeHttp(500, "Internal Server Error");
    e = envia();
    EXPECT_EQ(e.mensagem, prefixo + QStringLiteral("O serviço %1 respondeu sem uma mensagem SOAP (HTTP 500).").arg(ns));
    EXPECT_EQ(e.codigo, -1);

    // Status 200 alone does not count as success, since the body must also be a SOAP message.
    servico_->respondeHttp(200, "isto não é XML");
    e = envia();
    EXPECT_EQ(e.mensagem, prefixo + QStringLiteral("O serviço %1 respondeu sem uma mensagem SOAP (HTTP 200).").arg(ns));

    // Stays in force for both the send and the cancellation below.
    servico_->naoResponde();
    e = envia();
    EXPECT_TRUE(e.mensagem.startsWith(prefixo)) << e.mensagem.toStdString();
    // The wording of a timeout is not fixed here, so the test only requires some text after the
    // prefix.
    EXPECT_GT(e.mensagem.size(), prefixo.size());
    EXPECT_EQ(e.codigo, -1);
    e = cancela();
    EXPECT_TRUE(e.mensagem.startsWith(prefixo));
    EXPECT_EQ(e.codigo, -1);

    // One comparison covers all five failed calls above.
    EXPECT_EQ(situacao(700), antes);
}

// Numbers in the request must use a point whatever the workstation's format is, and the send must
// not achieve that by leaving the default locale changed.
TEST_P(IntegracaoMonitoramentoDb, ACommaWorkstationSendsPointsAndKeepsItsFormat)
{
    // Default construction copies the current default locale, which is put back below.
    const QLocale anterior;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    servico_->responde(1, QStringLiteral("ok"));
    const Envio e = envia();
    // Read after the send and before the restore. A send that switched the locale and left it so
    // would show a point here.
    const QChar separador = QLocale().decimalPoint().at(0);
    // The default locale belongs to the whole process, so it is restored before the checks rather
    // than at the end of the test.
    QLocale::setDefault(anterior);
    EXPECT_EQ(e.codigo, 1);
    EXPECT_EQ(separador, QLatin1Char(','));
    pugi::xml_document doc;
    const pugi::xml_node v = xml::child(ultimaOperacao(doc), "Viagem");
    EXPECT_EQ(xml::textAt(v, "Peso"), QStringLiteral("12345.6789"));
    EXPECT_EQ(xml::textAt(v, "Valor"), QStringLiteral("27.6"));
    // The path leads to the first Entrega, the one with a delivery place.
    EXPECT_EQ(xml::textAt(v, "Entregas/Entrega/Latitude"), QStringLiteral("-23.5505"));
}

// The setting replaces only the host part of the namespace, while the path to the service stays
// the same.
TEST_P(IntegracaoMonitoramentoDb, TheNamespaceHostFromTheSettings)
{
    test::ScopedSettings configuracoes;
    // The trailing slash is deliberate: the expected namespace has a single slash between host and
    // path.
    configuracoes.set(QStringLiteral("ravex_soap/host"), QStringLiteral("http://ws.ravex.example/"));
    EXPECT_EQ(espacoNomesSiviraFull(servico_->endereco()), QStringLiteral("http://ws.ravex.example/sivirafull/Service.asmx"));
    servico_->responde(1, QStringLiteral("ok"));
    envia();
    // The request itself still reaches the local fake, so the setting changes the names in the
    // message and not where it is sent.
    EXPECT_EQ(servico_->pedidos().back().acao, QByteArray("\"http://ws.ravex.example/sivirafull/Service.asmx/ImportarViagem\""));
}

// GoogleTest runs TEST_P cases only for an instantiated suite, so the name given here has to match
// the fixture class.
KAVRO_DB_TEST_SUITE(IntegracaoMonitoramentoDb);

// Needs no database. It checks what criaIntegracaoMonitoramento hands out while a fake is alive
// and after it is gone.
TEST(IntegracaoMonitoramento, TheDefaultRaisesAndTheFakeRecords)
{
    QString envio, retorno, mensagem;
    int codigo = 5;
    {
        // The block limits the fake's life. Once it is destroyed, the calls below meet the default
        // again.
        test::FakeIntegracaoMonitoramento fake;
        fake.responde(0, QStringLiteral("0 - recusada"));
        criaIntegracaoMonitoramento()->enviarViagemMonitoramento(envio, retorno, codigo, 41, 700, true, mensagem);
        EXPECT_EQ(codigo, 0);
        EXPECT_EQ(mensagem, QStringLiteral("0 - recusada"));
        criaIntegracaoMonitoramento()->cancelarViagemMonitoramento(4321, QStringLiteral("700"), QString(), 41, retorno, codigo, true, mensagem);
        ASSERT_EQ(fake.chamadas().size(), 2u);
        EXPECT_FALSE(fake.chamadas()[0].cancelamento);
        EXPECT_EQ(fake.chamadas()[0].sequencialRomaneio, 700);
        EXPECT_TRUE(fake.chamadas()[1].cancelamento);
        EXPECT_EQ(fake.chamadas()[1].idViagem, 4321);
    }
    // A plain try is used because the message and the code left in the output argument both have
    // to be checked after the exception.
    try {
        criaIntegracaoMonitoramento()->enviarViagemMonitoramento(envio, retorno, codigo, 41, 700, true, mensagem);
        FAIL() << "nothing is installed: the default must raise";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), IntegracaoMonitoramentoIndisponivel::mensagem());
        // The code is set to -1 before the exception leaves, so a caller that catches it does not
        // read the result of an earlier call.
        EXPECT_EQ(codigo, -1);
    }
}

} // namespace
