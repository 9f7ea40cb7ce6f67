// The import's save over the database, its items: rows of one material aggregated into an item, the
// remittance notes, the mapping memories, the item's taxes (automatic ones too), the warehouse check,
// the cost objects and delivered orders, the public NF-e of 41 items, the IPI situation as the register
// holds it and the supplier's code kept whole.
#include "GravacaoImportacaoTeste.h"
#include "core/CoreDbTest.h"
#include "inbound/nota/ImportacaoLoteCte.h"
#include "support/Fixtures.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/GravacaoImportacao.h"
#include "xmlimport/IImportacaoXml.h"
#include "xmlimport/MapeamentoDePara.h"
#include "xmlimport/MotorImportacaoXml.h"

#include <QFile>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::xmlimport;

// ---------------------------------------------------------------------------------------------
// Items and memories

TEST_P(GravacaoImportacaoDb, rowsOfOneMaterialBecomeOneItem)
{
    struct Caso {
        const char* nome;
        std::vector<Linha> linhas;
        int itens;
        double quantidade;   // of the first item
        double valor;
        double frete;
    };
    const std::vector<Caso> casos = {
        {"2, 3 and 5", {{{"ProdutoQtde", 2}, {"QuantidadeConvertida", 2}, {"ProdutoValor", 20.0}, {"ValorFrete", 1.0}},
                        {{"ProdutoQtde", 3}, {"QuantidadeConvertida", 3}, {"ProdutoValor", 30.0}, {"ValorFrete", 2.0}},
                        {{"ProdutoQtde", 5}, {"QuantidadeConvertida", 5}, {"ProdutoValor", 50.0}, {"ValorFrete", 4.0}}},
         1, 10, 100, 7},
        {"the third marked", {{{"ProdutoQtde", 2}, {"QuantidadeConvertida", 2}, {"ProdutoValor", 20.0}},
                              {{"ProdutoQtde", 3}, {"QuantidadeConvertida", 3}, {"ProdutoValor", 30.0}},
                              {{"ProdutoQtde", 5}, {"QuantidadeConvertida", 5}, {"ProdutoValor", 50.0}, {"AgruparMaterial", "True"}}},
         1, 5, 100, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA");
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
        prepara();
        escreveItens(c.linhas);
        ui::ScopedScriptedDialogs dialogos;
        ASSERT_EQ(grava(), QString());
        EXPECT_EQ(itensGravados(), c.itens);
        EXPECT_EQ(item("QUANTIDADE").toDouble(), c.quantidade);
        EXPECT_EQ(item("VALOR_MERCADORIA").toDouble(), c.valor);
        EXPECT_EQ(item("VALOR_FRETE").toDouble(), c.frete);
    }
}

TEST_P(GravacaoImportacaoDb, twoRemittanceNotesGiveTwoItems)
{
    MotorImportacaoXml& m = prepara();
    escreveItens({{{"SequencialNotaSaida", 71}, {"ProdutoValor", 40.0}}, {{"SequencialNotaSaida", 72}, {"ProdutoValor", 60.0}}});
    m.estado.vRealizaApontamentoRetornoNotaRemessa = 1;
    ui::ScopedScriptedDialogs dialogos;
    ASSERT_EQ(grava(), QString());
    EXPECT_EQ(itensGravados(), 2);
    EXPECT_EQ(item("VALOR_MERCADORIA", QStringLiteral("SEQUENCIAL_NOTA_SAIDA = 72")).toDouble(), 60);
}

TEST_P(GravacaoImportacaoDb, theMappingMemories)
{
    exec("INSERT INTO KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO (CODIGO_MATERIAL, UNIDADE, FATOR, UNIDADE_DEFAULT) VALUES (101, 'SC', 25, 1)");
    exec("INSERT INTO KAVRO_MAT.DEPARA_NATUREZA_OPERACAO (ID_DEPARA_NATUREZA_OPERACAO, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_NATUREZA_OPERACAO_DE,"
         " CODIGO_NATUREZA_OPERACAO_PARA) VALUES (1, 4, '5102', '1101')");
    prepara();
    escreveItens({{{"ProdutoDe", "ABC"}, {"IcmsDe", ""}, {"IpiDe", "2"}, {"IpiPara", "2"}, {"CofinsDe", ""}},
            {{"ProdutoDe", "X-77"}, {"ProdutoPara", "101"}, {"UnidadeMedida", "sc"}, {"FatorConversao", 50}, {"IpiDe", ""}, {"CfopDe", "5101"}}});
    ui::ScopedScriptedDialogs dialogos;
    ASSERT_EQ(grava(), QString());
    // Supplier codes: as the document writes them (the mapping looks them up so), none without a digit.
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.MATERIAL_FORNECEDOR"), 1);
    EXPECT_EQ(valor("SELECT CODIGO_MATERIAL_FORNECEDOR FROM KAVRO_MAT.MATERIAL_FORNECEDOR WHERE CODIGO_MATERIAL = 101").toString(), QStringLiteral("X-77"));
    // The default unit's factor is kept.
    EXPECT_EQ(valor("SELECT FATOR FROM KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO WHERE CODIGO_MATERIAL = 101 AND UNIDADE = 'SC'").toDouble(), 25);
    EXPECT_EQ(valor("SELECT FATOR FROM KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO WHERE CODIGO_MATERIAL = 100 AND UNIDADE = 'KG'").toDouble(), 1);
    // DE codes: the CFOP updated, ICMS "000", IPI "002" and "049"; no PIS/COFINS row for the empty code.
    EXPECT_EQ(valor("SELECT CODIGO_NATUREZA_OPERACAO_PARA FROM KAVRO_MAT.DEPARA_NATUREZA_OPERACAO WHERE CODIGO_NATUREZA_OPERACAO_DE = '5102'").toString(),
              QStringLiteral("1102"));
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.DEPARA_NATUREZA_OPERACAO"), 2);
    EXPECT_EQ(valor("SELECT CODIGO_ST_PARA FROM KAVRO_MAT.DEPARA_SITUACAO_TRIBUTARIA WHERE CODIGO_ST_DE = '000'").toString(), QStringLiteral("000"));
    EXPECT_EQ(valor("SELECT CODIGO_SITUACAO_IPI_PARA FROM KAVRO_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI WHERE CODIGO_SITUACAO_IPI_DE = '002'").toString(),
              QStringLiteral("002"));
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI WHERE CODIGO_SITUACAO_IPI_DE = '049'"), 1);
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.DEPARA_ST_PIS_COFINS"), 1);
    EXPECT_EQ(valor("SELECT CODIGO_ST_PIS_COFINS_DE FROM KAVRO_MAT.DEPARA_ST_PIS_COFINS").toString(), QStringLiteral("01"));
}

TEST_P(GravacaoImportacaoDb, theItemsTaxes)
{
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, CODIGO_TIPO_TRIBUTACAO) VALUES ('050', 'Tributada', 1)");
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, CODIGO_TIPO_TRIBUTACAO) VALUES ('053', 'Não tributada', 3)");
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO)"
         " VALUES ('73', 'Alíquota zero', 1, 1)");
    prepara();
    escreveItens({{{"ProdutoPara", "100"}, {"ProdutoValor", 100.0}, {"ValorFrete", 10.0}, {"IpiPara", "50"}, {"AliquotaIPI", 10}, {"BaseCalculoIPI", 0}},
            {{"ProdutoPara", "101"}, {"ProdutoValor", 200.0}, {"IpiPara", "53"}, {"AliquotaIPI", 5}, {"ValorIPI", 7.5}, {"BaseCalculoIPI", 150},
             {"CofinsPara", "73"}, {"AliquotaPis", 1.65}, {"AliquotaCofins", 7.6}, {"ValorPIS", 3.3}}});
    ui::ScopedScriptedDialogs dialogos;
    ASSERT_EQ(grava(), QString());
    // Base 0 and rate 10: the computed base (value + freight) and 10 % of it.
    EXPECT_DOUBLE_EQ(item("BASE_CALCULO_IPI", QStringLiteral("CODIGO_MATERIAL = 100")).toDouble(), 110);
    EXPECT_DOUBLE_EQ(item("VALOR_IPI_NFE", QStringLiteral("CODIGO_MATERIAL = 100")).toDouble(), 11);
    EXPECT_EQ(item("ALIQUOTA_IPI_NFE", QStringLiteral("CODIGO_MATERIAL = 100")).toDouble(), 10);
    // Not taxed: the document's IPI value with rate and base 0.
    EXPECT_EQ(item("VALOR_IPI", QStringLiteral("CODIGO_MATERIAL = 101")).toDouble(), 7.5);
    EXPECT_EQ(item("ALIQUOTA_IPI_NFE", QStringLiteral("CODIGO_MATERIAL = 101")).toDouble(), 0);
    EXPECT_EQ(item("BASE_CALCULO_IPI", QStringLiteral("CODIGO_MATERIAL = 101")).toDouble(), 0);
    // PIS/COFINS at zero rate: zeros and no credit.
    for (const char* c : {"ALIQUOTA_PIS", "ALIQUOTA_COFINS", "VALOR_PIS_NFE", "VALOR_COFINS_NFE", "CREDITA_PIS", "CREDITA_COFINS"}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(item(c, QStringLiteral("CODIGO_MATERIAL = 101")).toDouble(), 0);
    }
    EXPECT_EQ(item("SITUACAO_TRIBUTARIA_PIS", QStringLiteral("CODIGO_MATERIAL = 101")).toString(), QStringLiteral("73"));
    EXPECT_EQ(item("VALOR_TOTAL", QStringLiteral("CODIGO_MATERIAL = 101")).toDouble(), 207.5);
}

TEST_P(GravacaoImportacaoDb, automaticTaxesComputeEachItemsIcmsAndKeepTheFirstRowsRules)
{
    for (const bool automatico : {true, false}) {
        SCOPED_TRACE(automatico);
        exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA");
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
        MotorImportacaoXml& m = prepara();
        escreveItens({{{"ProdutoValor", 100.0}, {"AliquotaIcms", 12}, {"id_parametro_imp_ent_ICMS", 77}, {"FORMATO_ICMS_ST_RETIDO", 2}},
                {{"ProdutoValor", 100.0}, {"AliquotaIcms", 12}, {"id_parametro_imp_ent_ICMS", 78}, {"FORMATO_ICMS_ST_RETIDO", 3}}});
        m.estado.vImpostoEntradaAutomatico = automatico;
        ui::ScopedScriptedDialogs dialogos;
        ASSERT_EQ(grava(), QString());
        ASSERT_EQ(itensGravados(), 1);
        if (automatico) {
            EXPECT_DOUBLE_EQ(item("BASE_CALCULO_ICMS").toDouble(), 200);
            EXPECT_DOUBLE_EQ(item("VALOR_ICMS_NFE").toDouble(), 24);
            EXPECT_EQ(item("ID_PARAMETRO_IMP_ENT_ICMS").toDouble(), 77);
            EXPECT_EQ(item("FORMATO_ICMS_ST_RETIDO").toDouble(), 2);
            EXPECT_EQ(item("LIBERADO_VALOR_ICMS_NFE").toDouble(), 0);
        } else {
            // The document's own values: its base 0 gives the computed one.
            EXPECT_DOUBLE_EQ(item("BASE_CALCULO_ICMS").toDouble(), 200);
            EXPECT_TRUE(item("ID_PARAMETRO_IMP_ENT_ICMS").isNull());
            EXPECT_TRUE(item("FORMATO_ICMS_ST_RETIDO").isNull());
            EXPECT_EQ(item("LIBERADO_VALOR_ICMS_NFE").toDouble(), 1);
        }
    }
}

TEST_P(GravacaoImportacaoDb, aRefusedWarehouseStopsWithItsMessageShownOrRaised)
{
    const QString texto = QStringLiteral("ATENÇÃO: O almoxarifado 3 não está permitido para o material/produto 100!\r\n"
                                         "Verifique no Cadastro de Materiais, aba Estoque, os almoxarifados permitidos.");
    for (const bool lote : {false, true}) {
        SCOPED_TRACE(lote);
        prepara();
        escreveItens({{{"CodigoAlmoxarifado", 3}}});
        inbound::vImportacaoMultiCTe = lote;
        ui::ScopedScriptedDialogs dialogos;
        EXPECT_EQ(grava(), QStringLiteral("Erro ao importar nota 123 - ") + texto);
        inbound::vImportacaoMultiCTe = false;
        // Interactive: the check's own box first; the batch sees only the error.
        EXPECT_EQ(dialogos.shown().size(), lote ? 0u : 1u);
        EXPECT_EQ(notas(), 0);
    }
}

TEST_P(GravacaoImportacaoDb, aCostRowWithoutWarehouseTakesItsMaterialsItem)
{
    exec("INSERT INTO KAVRO_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CONTA, DESCRICAO, CODIGO_EMPRESA) VALUES (1, 3101, 'Insumos', 1)");
    prepara();
    escreveItens({{{"ProdutoPara", "100"}, {"CodigoAlmoxarifado", 1}, {"AplicacaoDireta", 1}, {"ProdutoValorLiquido", 1000.0}},
            {{"ProdutoPara", "101"}, {"CodigoAlmoxarifado", 2}}});
    distribuiCusto(QStringLiteral("100"), 3101, 1000);
    ui::ScopedScriptedDialogs dialogos;
    ASSERT_EQ(grava(), QString());
    ASSERT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA"), 1);
    // Material 100's warehouse, not the last one of the aggregation (101's).
    EXPECT_EQ(valor("SELECT CODIGO_ALMOXARIFADO FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA").toDouble(), 1);
    EXPECT_TRUE(valor("SELECT CODIGO_OBJETO_CUSTO FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA").isNull());
    EXPECT_EQ(valor("SELECT CODIGO_EMPENHO FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA").toDouble(), 3101);
    EXPECT_EQ(valor("SELECT O.SEQUENCIAL_ITEM_ENTRADA FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA O").toDouble(),
              item("SEQUENCIAL_ITEM_ENTRADA", QStringLiteral("CODIGO_MATERIAL = 100")).toDouble());
}

TEST_P(GravacaoImportacaoDb, theDeliveredOrdersOfTheMemo)
{
    exec("INSERT INTO KAVRO_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, NUMERO_ORDEM, CODIGO_EMPRESA, CODIGO_FORNECEDOR) VALUES (2024, 5, '2024/5', 1, 10)");
    MotorImportacaoXml& m = prepara();
    escreveItens({{}});
    m.itens().Memo_OrdemCompra = {QStringLiteral("2024/5"), QStringLiteral("2024/6")};
    ui::ScopedScriptedDialogs dialogos;
    ASSERT_EQ(grava(), QString());
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.ORDEM_COMPRA_ENTREGUE"), 1);
    EXPECT_EQ(valor("SELECT NUMERO_ORDEM_COMPRA FROM KAVRO_MAT.ORDEM_COMPRA_ENTREGUE").toDouble(), 5);
}


// A direct-application item of 1.000,00 with IPI 5 % on its 1.000,00 = 50,00, bought on order 2024/5
// whose two requests split it 600/400 between two accounts: the item stores 1.050,00 and its cost
// rows 1.050,00 x 0,6 = 630,00 and 1.050,00 x 0,4 = 420,00, whether the document's IPI is copied
// (the line holds 50,00 and a net 1.050,00) or the automatic rules give the 5 % (the line holds the
// rate alone, the item's IPI is computed on save).
TEST_P(GravacaoImportacaoDb, aDirectItemsCostRowsCarryTheIpiItsItemStores)
{
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, CODIGO_TIPO_TRIBUTACAO) VALUES ('050', 'Tributada', 1)");
    exec("INSERT INTO KAVRO_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, NUMERO_ORDEM, CODIGO_EMPRESA, CODIGO_FORNECEDOR) VALUES (2024, 5, '2024/5', 1, 10)");
    for (int i : {1, 2}) {
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_COMPRA (SEQUENCIAL_ITEM_COMPRA, ID_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA,"
                            " CODIGO_MATERIAL, VALOR_TOTAL, APLICACAO_DIRETA) VALUES (%1, %1, 2024, 5, 100, %2, 0)")
                 .arg(i)
                 .arg(i == 1 ? 600 : 400));
        exec(QStringLiteral("INSERT INTO KAVRO_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CONTA, DESCRICAO, CODIGO_EMPRESA) VALUES (%1, %2, 'Conta %2', 1)")
                 .arg(i)
                 .arg(i == 1 ? 3205 : 3101));
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.SOLICITACAO_COMPRA (ID_SOLICITACAO_COMPRA, ID_ITEM_COMPRA, CODIGO_MATERIAL, CODIGO_EMPENHO)"
                            " VALUES (%1, %1, 100, %2)")
                 .arg(i)
                 .arg(i == 1 ? 3205 : 3101));
    }
    struct Caso {
        bool automatico;
        Linha linha;
    } const casos[] = {
        {false, {{"AplicacaoDireta", 1}, {"IpiPara", "050"}, {"AliquotaIPI", 5}, {"BaseCalculoIPI", 1000.0}, {"ValorIPI", 50.0},
                 {"ProdutoValorLiquido", 1050.0}}},
        {true, {{"AplicacaoDireta", 1}, {"IpiPara", "050"}, {"AliquotaIPI", 5}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.automatico);
        apagaGravacao();
        MotorImportacaoXml& m = prepara();
        escreveItens({c.linha});
        m.itens().Memo_OrdemCompra = {QStringLiteral("2024/5")};
        m.estado.vImpostoEntradaAutomatico = c.automatico;
        ui::ScopedScriptedDialogs dialogos;
        ASSERT_EQ(grava(), QString());
        EXPECT_DOUBLE_EQ(item("VALOR_IPI_NFE").toDouble(), 50);
        EXPECT_DOUBLE_EQ(item("VALOR_TOTAL").toDouble(), 1050);
        EXPECT_EQ(linhas("SELECT CODIGO_EMPENHO, VALOR FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA ORDER BY CODIGO_EMPENHO"),
                  (QStringList{"3101|420", "3205|630"}));
    }
}

TEST_P(GravacaoImportacaoDb, thePublicNfeOf41ItemsMappedAndSaved)
{
    QFile arquivo(fixturePath(QStringLiteral("sped-da/tests/fixtures/xml/nfe.xml")));
    KAVRO_REQUIRE_FIXTURE(arquivo.open(QIODevice::ReadOnly), "sped-da/tests/fixtures/xml/nfe.xml");
    const QString texto = QString::fromUtf8(arquivo.readAll());
    MotorImportacaoXml& m = preparaNfePublica(texto);
    ui::ScopedScriptedDialogs dialogos;
    const QString erro = grava();
    ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();
    EXPECT_EQ(itensGravados(), 41);
    EXPECT_EQ(contagem("SELECT COUNT(DISTINCT CODIGO_MATERIAL) FROM KAVRO_MAT.ITEM_ENTRADA"), 41);
    EXPECT_NEAR(valor("SELECT SUM(VALOR_MERCADORIA) FROM KAVRO_MAT.ITEM_ENTRADA").toDouble(),
                GravacaoImportacao::numeroTextoXml(m.estado.TotalProdutos) - GravacaoImportacao::numeroTextoXml(m.estado.Descontos), 0.005);
    EXPECT_NEAR(valor("SELECT SUM(VALOR_MERCADORIA) FROM KAVRO_MAT.ITEM_ENTRADA").toDouble(), 224078.00, 0.005);
    EXPECT_EQ(cabecalho("NOTA_ENTRADA").toString(), QStringLiteral("69916"));
}

TEST_P(GravacaoImportacaoDb, anIpiSituationOnTwoDigitsIsRememberedAsTheRegisterHoldsIt)
{
    // The plant keeps its IPI situations on two digits: "03" taxed, "53" not taxed.
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, OPERACAO, CODIGO_TIPO_TRIBUTACAO) VALUES ('03', 'Tributada', 'E', 1)");
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, OPERACAO, CODIGO_TIPO_TRIBUTACAO) VALUES ('53', 'Não tributada', 'E', 3)");
    prepara();
    escreveItens({{{"ProdutoPara", "100"}, {"ProdutoValor", 100.0}, {"IpiDe", "50"}, {"IpiPara", "03"}, {"AliquotaIPI", 10}, {"BaseCalculoIPI", 0}},
            {{"ProdutoPara", "101"}, {"ProdutoValor", 200.0}, {"IpiDe", "99"}, {"IpiPara", "53"}, {"AliquotaIPI", 5}, {"ValorIPI", 7.5},
             {"BaseCalculoIPI", 150}}});
    ui::ScopedScriptedDialogs dialogos;
    ASSERT_EQ(grava(), QString());
    // The memory keeps the register's code, so the next import maps to a code the register has.
    EXPECT_EQ(valor("SELECT CODIGO_SITUACAO_IPI_PARA FROM KAVRO_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI WHERE CODIGO_SITUACAO_IPI_DE = '050'").toString(),
              QStringLiteral("03"));
    EXPECT_EQ(valor("SELECT CODIGO_SITUACAO_IPI_PARA FROM KAVRO_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI WHERE CODIGO_SITUACAO_IPI_DE = '099'").toString(),
              QStringLiteral("53"));
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI S JOIN KAVRO_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI D"
                       " ON D.CODIGO_SITUACAO_IPI_PARA = S.CODIGO_SITUACAO_IPI WHERE S.OPERACAO = 'E'"),
              2);
    // The item's IPI rules read the same register row: "53" is not taxed, "03" is.
    EXPECT_EQ(item("ALIQUOTA_IPI_NFE", QStringLiteral("CODIGO_MATERIAL = 101")).toDouble(), 0);
    EXPECT_EQ(item("BASE_CALCULO_IPI", QStringLiteral("CODIGO_MATERIAL = 101")).toDouble(), 0);
    EXPECT_EQ(item("ALIQUOTA_IPI_NFE", QStringLiteral("CODIGO_MATERIAL = 100")).toDouble(), 10);
}

// The supplier's product code is kept whole, up to the layout's 60 characters, in the item table the
// mapping fills, in the supplier-code memory the save writes and in the next import's mapping: a 25-
// and a 60-character code find their materials again, codes equal in their first 20 characters stay
// apart, and a code an earlier save had cut is put right.
TEST_P(GravacaoImportacaoDb, theSupplierCodeIsKeptWholeThroughTheMappingAndTheSave)
{
    const QString c25 = QStringLiteral("ABCDEFGHIJ-KLMNOPQRS-0001");
    const QString c25b = QStringLiteral("ABCDEFGHIJ-KLMNOPQRS-0002");
    const QString c60 = QStringLiteral("ABCDEFGHIJ-KLMNOPQRS-") + QStringLiteral("1234567890").repeated(4).left(39);
    ASSERT_EQ(c25.size(), 25);
    ASSERT_EQ(c60.size(), 60);
    const QStringList codigos{c25, c25b, c60};
    const QStringList materiais{QStringLiteral("100"), QStringLiteral("101"), QStringLiteral("102")};
    QString xml = nfeTeste();
    const qsizetype inicio = xml.indexOf(QStringLiteral("<det "));
    const qsizetype fim = xml.indexOf(QStringLiteral("</det>")) + 6;
    const QString det = xml.mid(inicio, fim - inicio);
    QString dets;
    for (int i = 0; i < 3; ++i)
        dets += QString(det)
                    .replace(QStringLiteral("nItem=\"1\""), QStringLiteral("nItem=\"%1\"").arg(i + 1))
                    .replace(QStringLiteral("<cProd>A1</cProd>"), QStringLiteral("<cProd>%1</cProd>").arg(codigos[i]));
    xml.replace(inicio, fim - inicio, dets);
    // What an earlier save left for the long code: its first 20 characters.
    exec("INSERT INTO KAVRO_MAT.MATERIAL_FORNECEDOR (SEQUENCIAL_MATERIAL_FORNECEDOR, CODIGO_MATERIAL, CODIGO_FORNECEDOR, CODIGO_MATERIAL_FORNECEDOR)"
         " VALUES (1, 102, 10, 'ABCDEFGHIJ-KLMNOPQRS')");

    // The item table's codes and materials after the mapping.
    const auto mapeia = [&](QStringList* de, QStringList* para) {
        MotorImportacaoXml& m = prepara(xml);
        ui::ScopedScriptedDialogs d;
        try {
            m.mapeamento().buscaDeParaCategoria();
        } catch (const Abort&) {
            ADD_FAILURE() << d.texts().join(QStringLiteral(" | ")).toStdString();
        }
        db::MemDataset& t = m.tabelas.RxMemoryData;
        t.sortOnFields(QStringLiteral("id_item"));
        for (t.first(); !t.eof(); t.next()) {
            de->append(t.fieldByName(QStringLiteral("ProdutoDe")).asString());
            para->append(t.fieldByName(QStringLiteral("ProdutoPara")).asString());
        }
    };
    QStringList de, para;
    mapeia(&de, &para);
    EXPECT_EQ(de, codigos);
    EXPECT_EQ(para, (QStringList{QString(), QString(), QString()}));

    // The clerk gives each its material; the save remembers every code whole.
    escreveItens({{{"ProdutoDe", c25}, {"ProdutoPara", "100"}, {"id_item", 1}},
                  {{"ProdutoDe", c25b}, {"ProdutoPara", "101"}, {"id_item", 2}},
                  {{"ProdutoDe", c60}, {"ProdutoPara", "102"}, {"id_item", 3}}});
    {
        ui::ScopedScriptedDialogs dialogos;
        ASSERT_EQ(grava(), QString());
    }
    EXPECT_EQ(linhas("SELECT CODIGO_MATERIAL, CODIGO_MATERIAL_FORNECEDOR FROM KAVRO_MAT.MATERIAL_FORNECEDOR ORDER BY CODIGO_MATERIAL"),
              (QStringList{QStringLiteral("100|") + c25, QStringLiteral("101|") + c25b, QStringLiteral("102|") + c60}));

    // The same file again: each code finds its own material (the fiscal codes' memories, which the
    // save also wrote, are not what this is about).
    for (const char* tabela : {"DEPARA_NATUREZA_OPERACAO", "DEPARA_SITUACAO_TRIBUTARIA", "DEPARA_SITUACAO_TRIBUTARIA_IPI", "DEPARA_ST_PIS_COFINS"})
        exec(QStringLiteral("DELETE FROM KAVRO_MAT.%1").arg(QLatin1String(tabela)));
    de.clear();
    para.clear();
    mapeia(&de, &para);
    EXPECT_EQ(de, codigos);
    EXPECT_EQ(para, materiais);
}

KAVRO_DB_TEST_SUITE(GravacaoImportacaoDb);

} // namespace
} // namespace kavro::test
