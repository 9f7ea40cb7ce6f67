// The traceability document of an order built from a small production and slaughter fixture, on both
// backends, with the supplying unit's database as a second database of its own: the boxes with their
// cuts and formats, the carcasses of the local, remote and intermediate-cut readings without
// duplicates, the stored text, and the failures of a build (a bar code that is not a number, a link
// the settings do not name).
#include "ScopedSettings.h"
#include "TestDatabase.h"
#include "core/U_KAVRO_ConexoesAjuste.h"
#include "integrations/ConstrutorSafeTrace.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>


using namespace kavro;
using namespace kavro::integrations;

namespace {

// Takes the database as an argument so that the same rows can be written either to the local
// database or to the unit's own.
void execSafeTrace(const db::Database& d, const QString& sql)
{
    db::Query q(d);
    q.sql() << sql;
    q.execSql();
}

// The slaughter side one database holds for one production table: a weighing of side `banda` of an
// animal, its slaughter lot, carcass weighing and farm. Ids start at `base`.
void abateSafeTrace(const db::Database& d, int base, int tabela, int banda, const char* empresaCgc)
{
    // One number serves as the key of nearly every row below, so the joins can be followed by it:
    // with base 100, lot, animal, quarter, weighing and farm are all number 100. Two calls on one
    // database need different bases.
    const QString b = QString::number(base);
    // The base also becomes the SIF and part of the name, which is why the expected document shows
    // sifFrigorifico 100 and FRIGO 100.
    execSafeTrace(d, QStringLiteral("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF, CIDADE, SIF)"
                                    " VALUES (%1, 'FRIGO %1', '%2', 'MS', 'CAMPO GRANDE', '%1')")
                                 .arg(b, QLatin1String(empresaCgc)));
    // This row ties the weighing to its production table. The document gives the table's number,
    // such as 900, as the numeroPedido of the carcass.
    execSafeTrace(d, QStringLiteral("INSERT INTO KAVRO_PCP.ITEM_TABELA_PCP (ID_ITEM_TABELA_PCP, ID_TABELA_PCP) VALUES (%1, %2)")
                         .arg(b)
                         .arg(tabela));
    // SEQUENCIA 7 is the loteAbate of the document. The time 06:30 is not expected there:
    // dataAbate reads 00:00:00.
    execSafeTrace(d, QStringLiteral("INSERT INTO KAVRO_PEC.LOTE_ABATE (ID_LOTE_ABATE, SEQUENCIA, DATA_ABATE, ID_ORDEM_COMPRA_GADO)"
                                    " VALUES (%1, 7, '2026-12-01 06:30:00', %1)")
                         .arg(b));
    execSafeTrace(d, QStringLiteral("INSERT INTO KAVRO_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, ID_LOTE_ABATE, SEQUENCIAL_ABATE, SEXO,"
                                    " QTDE_DENTES, CODIGO_EMPRESA) VALUES (%1, %1, 33, 'M', 0, %1)")
                         .arg(b));
    execSafeTrace(d, QStringLiteral("INSERT INTO KAVRO_PEC.QUALIDADE_CARCACA (ID_QUALIDADE_CARCACA, DESCRICAO) VALUES (%1, 'MEDIANA')").arg(b));
    // The two weights differ so that a wrong side shows: side 1 must give 140.250 and side 2 must
    // give 138.500.
    execSafeTrace(d, QStringLiteral("INSERT INTO KAVRO_PEC.PESAGEM_CARCACA (ID_PESAGEM_CARCACA, ID_REGISTRO_ABATE, PESO_1, PESO_2,"
                                    " ID_QUALIDADE_CARCACA) VALUES (%1, %1, 140.25, 138.5, %1)")
                         .arg(b));
    execSafeTrace(d, QStringLiteral("INSERT INTO KAVRO_PCP.FAMILIA_PRODUCAO (ID_FAMILIA_PRODUCAO, DESCRICAO) VALUES (%1, 'TRASEIRO')").arg(b));
    // The quarter is the link between the deboning and the animal, and its BANDA decides which of
    // the two carcass weights is read.
    execSafeTrace(d, QStringLiteral("INSERT INTO KAVRO_PCP.QUARTEIO (ID_QUARTEIO, ID_REGISTRO_ABATE, BANDA, ID_FAMILIA_PRODUCAO)"
                                    " VALUES (%1, %1, %2, %1)")
                         .arg(b)
                         .arg(banda));
    // The id of this row comes out as loteDesossa and its date, with the time, as dataDesossa.
    execSafeTrace(d, QStringLiteral("INSERT INTO KAVRO_PEC.PESAGEM_DESOSSA (ID_PESAGEM_DESOSSA, ID_ITEM_TABELA_PCP, DATA_PESAGEM, ID_QUARTEIO)"
                                    " VALUES (%1, %1, '2026-12-02 08:00:00', %1)")
                         .arg(b));
    // The document number is stored with its punctuation on purpose: the expected cnpjPropriedade
    // holds the digits alone.
    execSafeTrace(d, QStringLiteral("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (%1, 'JOSE PECUARISTA', '123.456.789-09')").arg(b));
    execSafeTrace(d, QStringLiteral("INSERT INTO KAVRO_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF, LATITUDE, LONGITUDE)"
                                    " VALUES (%1, 'AQUIDAUANA', 'MS', '-20.47', '-55.79')")
                         .arg(b));
    // Padding to five digits makes a full postal code of eight, 79200100 for base 100. Both
    // markers receive the padded text; as a number, 00100 is still city 100.
    execSafeTrace(d, QStringLiteral("INSERT INTO KAVRO_FIN.CEP (CEP, CODIGO_CIDADE) VALUES ('792%1', %1)").arg(base, 5, 10, QLatin1Char('0')));
    // The postal code must be built exactly as in the CEP row above, since the farm reaches its
    // city and coordinates through it. That is why %2 is padded while %1 stays plain.
    execSafeTrace(d, QStringLiteral("INSERT INTO KAVRO_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, ID_ENTIDADE, DESCRICAO, CEP, NIRF, CAR)"
                                    " VALUES (%1, %1, 'FAZENDA BOA VISTA', '792%2', '1234567', 'MS-5000')")
                         .arg(b)
                         .arg(base, 5, 10, QLatin1Char('0')));
    execSafeTrace(d, QStringLiteral("INSERT INTO KAVRO_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, ID_PROPRIEDADE_RURAL) VALUES (%1, %1)").arg(b));
    execSafeTrace(d, QStringLiteral("INSERT INTO KAVRO_PEC.NOTA_FISCAL_PRODUTOR (ID_NOTA_FISCAL_PRODUTOR, ID_ORDEM_COMPRA_GADO, NUMERO_NOTA)"
                                    " VALUES (%1, %1, 5501)")
                         .arg(b));
    execSafeTrace(d, QStringLiteral("INSERT INTO KAVRO_PEC.GRUPO_ESPECIE (ID_GRUPO_ESPECIE, DESCRICAO) VALUES (%1, 'BOVINO')").arg(b));
    // The receipt brings the GTA number and, through its species group, the tipoProteina of the
    // whole order.
    execSafeTrace(d, QStringLiteral("INSERT INTO KAVRO_PEC.RECEBIMENTO_GADO (ID_RECEBIMENTO_GADO, ID_ORDEM_COMPRA_GADO, NUMERO_GTA, ID_GRUPO_ESPECIE)"
                                    " VALUES (%1, %1, 'GTA-77', %1)")
                         .arg(b));
}

// Holds order 701 of romaneio 700 with four boxes that reach their carcasses in three ways: table
// 900 deboned locally, table 901 through the unit's database, and table 902 through an earlier
// weighing. Each test starts from these rows and alters or deletes what its case needs.
class ConstrutorSafeTraceDb : public test::DbTest {
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        // A skip in the base SetUp only returns from that method, so this one has to stop by
        // itself before it touches a database.
        if (IsSkipped())
            return;
        // The second database uses the same backend as the first, given by the test parameter.
        unidade_ = std::make_unique<test::TestDatabase>(GetParam());
        // The setting turns the link name into the address of the second database. It is named in
        // upper case here while the UNIDADE row below holds 'unid_norte', so the lookup must not
        // depend on case.
        ajustes_.set(ajusteLinkSafeTrace(QStringLiteral("UNID_NORTE")), unidade_->url());
        exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, CGC, ATIVO_SAFE_TRACE) VALUES (10, '11.222.333/0001-81', 1)");
        // Company 41 matters beyond the order itself: the EAN of product 11 is registered for that
        // company.
        exec("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, SEQUENCIAL_ROMANEIO) VALUES (701, 41, 10, 700)");
        exec("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SEQUENCIAL_PEDIDO) VALUES (1, 88123, 701)");
        // The name is longer than the 25 characters the document keeps. The cut falls right after
        // RESFRIADA and its blank, and the expected text retains that trailing blank.
        exec("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, DESCRICAO, CODIGO_BARRA) VALUES (11, 'PICANHA BOVINA RESFRIADA EMBALADA A VACUO', '17891234567895')");
        // Product 11 has both a bar code and an EAN for the order's company, and the document must
        // show the EAN. Product 12 gets no such row, so its own bar code is used.
        exec("INSERT INTO KAVRO_VEN.PRODUTO_EAN (SEQUENCIAL_PRODUTO, CODIGO_EMPRESA, PADRAO_EAN, CODIGO_EAN) VALUES (11, 41, '13', '7890000000017')");
        exec("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, DESCRICAO, CODIGO_BARRA) VALUES (12, 'ACEM', '7891111111116')");
        exec("INSERT INTO KAVRO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO) VALUES (7011, 701, 11)");
        exec("INSERT INTO KAVRO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO) VALUES (7012, 701, 12)");
        // table 900 deboned here; table 901 deboned here from raw material of the northern unit
        abateSafeTrace(db(), 100, 900, 1, "11.111.111/0001-91");
        // Side 2 and base 200 make the remote carcass differ from the local one in weight,
        // slaughterhouse and ids, so the test can tell which database was read.
        abateSafeTrace(unidade_->db(), 200, 901, 2, "22.222.222/0001-92");
        // Locally, table 901 has an item but no weighing, so its carcass can come only from the
        // unit's database.
        execSafeTrace(db(), "INSERT INTO KAVRO_PCP.ITEM_TABELA_PCP (ID_ITEM_TABELA_PCP, ID_TABELA_PCP) VALUES (201, 901)");
        execSafeTrace(db(), "INSERT INTO KAVRO_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, ID_ENTIDADE) VALUES (1, 55)");
        execSafeTrace(db(), "INSERT INTO KAVRO_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO) VALUES (1, 1)");
        // This closes the path from box to remote database: the lot's reception item 1 belongs to
        // reception 1, whose supplier 55 is the entity of this unit, and the unit names the link.
        execSafeTrace(db(), "INSERT INTO KAVRO.UNIDADE (ID_UNIDADE, DESCRICAO, ID_ENTIDADE, DBLINK) VALUES (1, 'NORTE', 55, 'unid_norte')");
        // an intermediate cut of table 902: its quarter names the earlier weighing 100
        execSafeTrace(db(), "INSERT INTO KAVRO_PCP.ITEM_TABELA_PCP (ID_ITEM_TABELA_PCP, ID_TABELA_PCP) VALUES (300, 902)");
        // Quarter 300 has no animal of its own. The carcass data come from weighing 100, while the
        // deboning lot and date stay those of weighing 300.
        execSafeTrace(db(), "INSERT INTO KAVRO_PCP.QUARTEIO (ID_QUARTEIO, ID_PESAGEM_DESOSSA_ORIGEM) VALUES (300, 100)");
        execSafeTrace(db(), "INSERT INTO KAVRO_PEC.PESAGEM_DESOSSA (ID_PESAGEM_DESOSSA, ID_ITEM_TABELA_PCP, DATA_PESAGEM, ID_QUARTEIO)"
                            " VALUES (300, 300, '2026-12-03 09:15:00', 300)");
        // The weight above a thousand brings out the grouping comma, 1,234.500.
        lote(1, 100, "CX-A1", "4507", 7011, 1234.5);
        lote(2, 100, "CX-A2", "4507", 7011, 12.0);  // the same table again: its carcass once
        // The only lot with a reception item, which is what marks its raw material as coming from
        // another unit.
        lote(3, 201, "CX-B1", "4507", 7012, 8.25, 1);
        lote(4, 300, "CX-C1", "4507", 7012, 5.0);
    }
    void TearDown() override
    {
        // The build opens connections through the settings, and they have to be closed before the
        // database they point to is dropped on the next line.
        core::fechaConexoesDosAjustes();
        // When SetUp was skipped the pointer is still null, and reset does nothing.
        unidade_.reset();
        test::DbTest::TearDown();
    }
    // Writes a box as two rows, the stock lot and its place in the order, both under the same id.
    // An itemRecepcao of 0 is written as NULL, meaning that the lot was not received from
    // elsewhere.
    void lote(int id, int itemTabela, const char* caixa, const char* sif, int itemPedido, double peso, int itemRecepcao = 0)
    {
        // The id also ends the pallet text: lot 1 is on 'P-01'.
        execSafeTrace(db(), QStringLiteral("INSERT INTO KAVRO_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_ITEM_TABELA_PCP, NUMERO_CAIXA, CODIGO_SIF,"
                                           " DATA_PRODUCAO, DATA_ABATE, PALETE, ID_ITEM_RECEPCAO_PRODUTO)"
                                           " VALUES (%1, %2, '%3', '%4', '2026-12-02', '2026-12-01', 'P-0%1', %5)")
                                .arg(id)
                                .arg(itemTabela)
                                .arg(QLatin1String(caixa), QLatin1String(sif))
                                .arg(itemRecepcao ? QString::number(itemRecepcao) : QStringLiteral("NULL")));
        // The product must agree with the order items made in SetUp: 7011 is product 11, and any
        // other item is taken as product 12.
        execSafeTrace(db(), QStringLiteral("INSERT INTO KAVRO_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, ID_LOTE_ENTRADA,"
                                           " SEQUENCIAL_PRODUTO, NUMERO_CAIXA, PESO) VALUES (%1, %2, %1, %3, '%4', %5)")
                                .arg(id)
                                .arg(itemPedido)
                                .arg(itemPedido == 7011 ? 11 : 12)
                                .arg(QLatin1String(caixa))
                                .arg(peso));
    }
    // Builds afresh from the current rows on each call, so a test can change the tables and build
    // again.
    WSIntegracaoSafeTrace::pedido constroi()
    {
        return preencherRomaneioSafeTrace(db(), 700, PedidoSafeTrace{701, QStringLiteral("4507"), QStringLiteral("qualidade@frigo.com.br")});
    }

    test::ScopedSettings ajustes_;
    // Created in SetUp and dropped in TearDown, not left to the destructor, because the
    // connections must be closed in between.
    std::unique_ptr<test::TestDatabase> unidade_;
};

TEST_P(ConstrutorSafeTraceDb, TheOrdersDocumentWithItsBoxesAndTheCarcassesOfTheThreeReadings)
{
    // each element named here so that an order change of the document shows at once
    const QString entradaLocal = QStringLiteral(
        "<entrada><codigoArquivo>1</codigoArquivo><numeroPedido>900</numeroPedido><dataAbate>2026-12-01 00:00:00 UTC</dataAbate>"
        "<loteAbate>7</loteAbate><sequencialAbateLote>33</sequencialAbateLote><sexo>M</sexo><idBanda>1</idBanda>"
        "<qtdeDentes>0</qtdeDentes><acabamento>MEDIANA</acabamento><pesoCarcacaQuente>140.250</pesoCarcacaQuente>"
        "<dataDesossa>2026-12-02 08:00:00 UTC</dataDesossa><loteDesossa>100</loteDesossa><nomeQuarto>TRASEIRO</nomeQuarto>"
        "<sifFrigorifico>100</sifFrigorifico><razaosocialFrigorifico>FRIGO 100</razaosocialFrigorifico>"
        "<cnpjFrigorifico>11111111000191</cnpjFrigorifico><ufFrigorifico>MS</ufFrigorifico>"
        "<municipioFrigorifico>CAMPO GRANDE</municipioFrigorifico><nomePropriedade>FAZENDA BOA VISTA</nomePropriedade>"
        "<razaoSocialPropriedade>JOSE PECUARISTA</razaoSocialPropriedade><cnpjPropriedade>12345678909</cnpjPropriedade>"
        "<ufPropriedade>MS</ufPropriedade><nirfPropriedade>1234567</nirfPropriedade><municipioPropriedade>AQUIDAUANA</municipioPropriedade>"
        "<latitudePropriedade>-20.47</latitudePropriedade><longitudePropriedade>-55.79</longitudePropriedade><CAR>MS-5000</CAR>"
        "<codPropriedade>100</codPropriedade><nfPropriedade>5501</nfPropriedade><GTA>GTA-77</GTA><sifDesossa>4507</sifDesossa></entrada>");
    const WSIntegracaoSafeTrace::pedido p = constroi();
    // The sizes are asserted, not merely expected, because the lines below index into the lists.
    ASSERT_EQ(p.caixas.size(), 4u);
    // the local, the remote (side 2, the northern unit's slaughterhouse) and the intermediate cut,
    // table 900 once although two boxes name it
    ASSERT_EQ(p.entradas.size(), 3u);
    EXPECT_EQ(p.entradas[1].numeroPedido, "901");
    EXPECT_EQ(p.entradas[1].idBanda, "2");
    // Side 2 takes the second weight of the carcass weighing; 140.250 here would mean that the
    // side was ignored.
    EXPECT_EQ(p.entradas[1].pesoCarcacaQuente, "138.500");
    EXPECT_EQ(p.entradas[1].cnpjFrigorifico, 22222222000192);
    EXPECT_EQ(p.entradas[1].sifDesossa, "");  // the unit's own lots carry none
    // The intermediate cut mixes two weighings: table, lot and date come from number 300, the
    // animal's sequence 33 from number 100.
    EXPECT_EQ(p.entradas[2].numeroPedido, "902");
    EXPECT_EQ(p.entradas[2].loteDesossa, "300");
    EXPECT_EQ(p.entradas[2].dataDesossa, "2026-12-03 09:15:00 UTC");
    EXPECT_EQ(p.entradas[2].sequencialAbateLote, "33");
    EXPECT_EQ(p.tipoProteina, "BOVINO");

    const QString xml = gerarXMLSafeTrace(p);
    EXPECT_TRUE(xml.contains(
        "<pedido><tipoProteina>BOVINO</tipoProteina><numeroPedido>701</numeroPedido><emailRetorno>qualidade@frigo.com.br</emailRetorno>"
        "<sifFrigorifico>4507</sifFrigorifico><siglaWebService>SAFETRACE</siglaWebService><entradas>" + entradaLocal))
        << xml.toStdString();
    // the EAN of the company first, the description cut to 25, the weight format, the customer's digits
    EXPECT_TRUE(xml.contains(
        "<caixas><caixa><codigoArquivo>2</codigoArquivo><numeroPedido>701</numeroPedido><codigoProduto>7890000000017</codigoProduto>"
        "<nomeProduto>PICANHA BOVINA RESFRIADA </nomeProduto><pesoLiquidoProduto>1,234.500</pesoLiquidoProduto><idCaixa>CX-A1</idCaixa>"
        "<dataDesossa>2026-12-02 00:00:00 UTC</dataDesossa><loteDesossa><inter>2026-12-01 UTC</inter></loteDesossa>"
        "<sifFrigorifico>4507</sifFrigorifico><numeroNota>88123</numeroNota><palete>P-01</palete>"
        "<cnpjDestino>11222333000181</cnpjDestino></caixa>"))
        << xml.toStdString();
    EXPECT_TRUE(xml.contains("<codigoProduto>7891111111116</codigoProduto>"));
}

TEST_P(ConstrutorSafeTraceDb, ABuildFailsOnABarCodeThatIsNotANumberOrALinkTheSettingsDoNotName)
{
    // Product 12 is the one to spoil: it has no EAN, so its bar code is really read. The same
    // change to product 11 would be hidden by the EAN.
    exec("UPDATE KAVRO_VEN.PRODUTO SET CODIGO_BARRA = '789ABC' WHERE SEQUENCIAL_PRODUTO = 12");
    EXPECT_THROW(constroi(), Error);
    // Restored so that the next failure can come only from the link.
    exec("UPDATE KAVRO_VEN.PRODUTO SET CODIGO_BARRA = '7891111111116' WHERE SEQUENCIAL_PRODUTO = 12");

    exec("UPDATE KAVRO.UNIDADE SET DBLINK = 'UNID_SUL'");
    // A plain throw check would not do, since the message has to name the link that has no
    // setting.
    try {
        constroi();
        FAIL() << "built without the unit's database";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("UNID_SUL")) << e.message().toStdString();
    }
}

TEST_P(ConstrutorSafeTraceDb, AnOrderWithoutBoxesAndAPlantThatDoesNotSlaughter)
{
    // Keeps only box CX-A1, so every value below comes from lot 1.
    exec("DELETE FROM KAVRO_VEN.ITEM_PEDIDO_LOTE WHERE ID_ITEM_PEDIDO_LOTE <> 1");
    // Without slaughter records no carcass can be reached, yet the box must still be built.
    exec("DELETE FROM KAVRO_PEC.REGISTRO_ABATE");
    // With no slaughter date on the lot, the date and the SIF are expected from production order
    // 5: 3030 replaces the lot's own 4507.
    exec("UPDATE KAVRO_PCP.LOTE_ENTRADA SET DATA_ABATE = NULL, ID_ORDEM_PRODUCAO = 5 WHERE ID_LOTE_ENTRADA = 1");
    exec("INSERT INTO KAVRO_PCP.ORDEM_PRODUCAO (ID_ORDEM_PRODUCAO, DATA_ABATE, SIF) VALUES (5, '2026-11-30', '3030')");
    WSIntegracaoSafeTrace::pedido p = constroi();
    ASSERT_EQ(p.caixas.size(), 1u);
    EXPECT_EQ(p.caixas[0].loteDesossa.inter, "2026-11-30 UTC");
    EXPECT_EQ(p.caixas[0].sifFrigorifico, "3030");
    EXPECT_TRUE(p.entradas.empty());

    // An order without any box is still a valid document: it builds without an error and keeps
    // both lists as empty elements.
    exec("DELETE FROM KAVRO_VEN.ITEM_PEDIDO_LOTE");
    p = constroi();
    EXPECT_TRUE(p.caixas.empty());
    EXPECT_TRUE(gerarXMLSafeTrace(p).contains("<siglaWebService>SAFETRACE</siglaWebService><entradas/><caixas/>"))
        << gerarXMLSafeTrace(p).toStdString();
}

KAVRO_DB_TEST_SUITE(ConstrutorSafeTraceDb);

} // namespace
