// The first generation's unit cost (Valor_Unitario_Legado) on both databases: one row's cost with its
// shares cut to two places, the stock quantity, the complement chain walked forward and back (a cycle
// of complements ends), the item's DIFAL through the entry tax rules and the depreciation base.
#include "CadeiaComplementoTeste.h"
#include "platform/core/Arredondamento.h"
#include "core/CoreDbTest.h"
#include "platform/db/MemDataset.h"
#include "xmlimport/CustoUnitarioLegado.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace xmlimport;

const char* const kCamposItemLegado[] = {
    "CODIGO_MATERIAL", "VALOR_MERCADORIA", "VALOR_DESCONTO_ITEM", "VALOR_FRETE", "IPI", "VALOR_IPI", "CREDITA_IPI", "CREDITA_ICMS", "ICMS",
    "REDUCAO_ICMS", "CREDITA_PIS", "VALOR_PIS_NFE", "CREDITA_COFINS", "VALOR_COFINS_NFE", "CREDITA_ICMS_ST", "VALOR_ICMS_ST",
    "VALOR_ICMS_ST_RETIDO", "VALOR_DIFERENCIAL_ALIQUOTA", "BASE_DIFERENCIAL_ALIQUOTA", "BASE_CALCULO_ICMS", "DIFERENCIAL_ALIQUOTA",
    "ALIQUOTA_ESTADO_ORIGEM", "ALIQUOTA_ICMS_INTERNO", "QUANTIDADE_UND", "VALOR_UNITARIO", "VALOR_UNITARIO_ITEM", "TOTAL_PRODUTOS_NOTA",
    "DESCONTOS_NOTA", "DESPESAS_ACESSORIAS_NOTA", "FRETE_NOTA", "CODIGO_EMPRESA", "VALOR_BASE_DEPRECIACAO_BEM", "VALOR_BASE_CIAP_BEM"};

class CustoLegadoDb : public CustoItemDbTest {
protected:
    void SetUp() override
    {
        CustoItemDbTest::SetUp();
        if (IsSkipped())
            return;
        abreLinhas(kCamposItemLegado, {{"FORMA_CALCULO_DIFAL", 2}}, {{"UF_CLIENTE_FORNECEDOR", 2}, {"UF_EMPRESA", 2}});
    }
    double custo(const ChavesCustoLegado& chaves = {})
    {
        FonteCustoLegadoBanco fonte;
        return Valor_Unitario_Legado(fonte, nota, item, chaves).novo;
    }
};

TEST(CustoLegado, TheShareIsCutAndTheOtherTermsRounded)
{
    EXPECT_DOUBLE_EQ(T2(33.3333), 33.33);
    EXPECT_DOUBLE_EQ(T2(0.129), 0.12);
    EXPECT_DOUBLE_EQ(R2(0.129), 0.13);
    EXPECT_DOUBLE_EQ(T2(-0.129), -0.12);
    EXPECT_DOUBLE_EQ(T2(12.34), 12.34) << "a value on two places stays (the ten-thousandth forgiven)";
}

TEST_P(CustoLegadoDb, OneRowsCostAndTheStockQuantity)
{
    const struct {
        const char* nome;
        std::initializer_list<std::pair<const char*, double>> nota, item;
        double esperado;
    } casos[] = {
        // goods 1000 + IPI 100 - IPI credit 100 - ICMS 12 % of (1000 - 50) - PIS 16.50 - COFINS 76 - discount 50 + expenses 20 + freight 15
        {"credits and shares",
         {{"TOTAL_PRODUTOS", 2000}, {"DESCONTOS", 100}, {"DESPESAS_ACESSORIAS", 40}},
         {{"VALOR_MERCADORIA", 1000}, {"VALOR_FRETE", 15}, {"IPI", 10}, {"VALOR_IPI", 100}, {"CREDITA_IPI", 1}, {"CREDITA_ICMS", 1}, {"ICMS", 12},
          {"CREDITA_PIS", 1}, {"VALOR_PIS_NFE", 16.50}, {"CREDITA_COFINS", 1}, {"VALOR_COFINS_NFE", 76}, {"QUANTIDADE_UND", 1}},
         778.50},
        {"a stock quantity of 0 divides by 1", {}, {{"QUANTIDADE_UND", 0}}, 778.50},
        {"ten units", {}, {{"QUANTIDADE_UND", 10}}, 77.85},
        // the goods carry the item discount: 90 + 10; a share of 100/300 cut to 33.33 % takes 99.99 of 300
        {"the share cut to two places",
         {{"TOTAL_PRODUTOS", 300}, {"DESCONTOS", 300}, {"DESPESAS_ACESSORIAS", 0}},
         {{"VALOR_MERCADORIA", 90}, {"VALOR_DESCONTO_ITEM", 10}, {"VALOR_FRETE", 0}, {"VALOR_IPI", 0}, {"CREDITA_IPI", 0}, {"CREDITA_ICMS", 0},
          {"CREDITA_PIS", 0}, {"CREDITA_COFINS", 0}, {"QUANTIDADE_UND", 1}},
         0.01},
        {"the retained ST without ST", {{"DESCONTOS", 0}}, {{"CREDITA_ICMS_ST", 1}, {"VALOR_ICMS_ST", 0}, {"VALOR_ICMS_ST_RETIDO", 12.34}}, 112.34},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        n(c.nota);
        s(c.item);
        EXPECT_DOUBLE_EQ(custo(), c.esperado);
    }
    EXPECT_EQ(item.fieldByName(QStringLiteral("TOTAL_PRODUTOS_NOTA")).asFloat(), 300) << "the invoice totals copied into the row";
    item.post();
    FonteCustoLegadoBanco fonte;
    EXPECT_FALSE(Valor_Unitario_Legado(fonte, nota, item).calculou) << "nothing outside edit";
}

TEST_P(CustoLegadoDb, TheComplementChain)
{
    // Invoice 100 (seq 1) complemented by 200 (seq 2).
    notaGravada(1, 100, 0, 1000, 10);
    notaGravada(2, 200, 100, 50, 5);
    const struct {
        const char* nome;
        int editada;
        double mercadoria, quantidade, esperado;
    } casos[] = {
        // the complement's row first (50), then the edited row (1000), over the edited row's 10
        {"the original invoice", 1, 1000, 10, 105},
        // from the complement: forward nothing, back to the original's stored row, whose 10 divides
        {"the complement", 2, 50, 5, 105},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        edita(c.editada, c.mercadoria, c.quantidade);
        EXPECT_DOUBLE_EQ(custo(), c.esperado);
    }
    // No complement: the row alone.
    exec("UPDATE KAVRO_MAT.NOTA_ENTRADA SET NOTA_COMPLEMENTO = NULL, SERIE_COMPLEMENTO = NULL WHERE SEQUENCIAL_NOTA_ENTRADA = 2");
    edita(1, 1000, 10);
    EXPECT_DOUBLE_EQ(custo(), 100);
    // Two invoices complementing each other: each walk ends at an invoice it has seen.
    exec("UPDATE KAVRO_MAT.NOTA_ENTRADA SET NOTA_COMPLEMENTO = 200, SERIE_COMPLEMENTO = '1' WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    exec("UPDATE KAVRO_MAT.NOTA_ENTRADA SET NOTA_COMPLEMENTO = 100, SERIE_COMPLEMENTO = '1' WHERE SEQUENCIAL_NOTA_ENTRADA = 2");
    edita(1, 1000, 10);
    EXPECT_DOUBLE_EQ(custo(), 105);
}

TEST_P(CustoLegadoDb, TheItemsDifalAndTheDepreciationBase)
{
    // With the unified entry on, category 1's ICMS rule from SP to MT gives the double base "P".
    exec("INSERT INTO KAVRO.CONFIG_KAVRO (ID_CONFIG, INICIO_IMPOSTO_ENTRADA_AUTO, ATIVA_NOTA_ENTRADA_UNIFICADA) VALUES (1, '2024-01-01', 1)");
    exec("INSERT INTO KAVRO_FIS.PARAMETRO_IMP_ENT_ICMS (ID_PARAMETRO_IMP_ENT_ICMS, SEQUENCIAL_CATEGORIA_ENTRADA, UF_ORIGEM, UF_DESTINO,"
         " DIFAL_FORMA_CALCULO) VALUES (40, 1, 'SP', 'MT', 'P')");
    edita(1, 100, 1);
    nota.fieldByName(QStringLiteral("UF_CLIENTE_FORNECEDOR")).setAsString(QStringLiteral("SP"));
    nota.fieldByName(QStringLiteral("UF_EMPRESA")).setAsString(QStringLiteral("MT"));
    s({{"BASE_CALCULO_ICMS", 100}, {"ALIQUOTA_ESTADO_ORIGEM", 12}, {"ALIQUOTA_ICMS_INTERNO", 19}, {"BASE_DIFERENCIAL_ALIQUOTA", 100}});
    // The form looked up and stored; the typed base released stays 100 (the double base would be
    // 88 / 0.81 = 108.64), the value 100 x 19 % - 100 x 12 % = 7 in the cost.
    ChavesCustoLegado chaves;
    chaves.liberaBaseDifal = true;
    EXPECT_DOUBLE_EQ(custo(chaves), 107);
    EXPECT_EQ(item.fieldByName(QStringLiteral("FORMA_CALCULO_DIFAL")).asString(), QStringLiteral("P"));
    EXPECT_EQ(item.fieldByName(QStringLiteral("BASE_DIFERENCIAL_ALIQUOTA")).asFloat(), 100);
    EXPECT_EQ(item.fieldByName(QStringLiteral("VALOR_DIFERENCIAL_ALIQUOTA")).asFloat(), 7);
    // The editor keeps the item's own form: no look-up ("U" stays), one base of 100 at a difference of 0.
    item.fieldByName(QStringLiteral("FORMA_CALCULO_DIFAL")).setAsString(QStringLiteral("U"));
    chaves = {};
    chaves.mantemFormaDifal = true;
    EXPECT_DOUBLE_EQ(custo(chaves), 100);
    EXPECT_EQ(item.fieldByName(QStringLiteral("FORMA_CALCULO_DIFAL")).asString(), QStringLiteral("U"));
    EXPECT_EQ(item.fieldByName(QStringLiteral("VALOR_DIFERENCIAL_ALIQUOTA")).asFloat(), 0);

    // Under asset control the base follows the new cost, less the CIAP base; it stays when nothing
    // it rests on changed.
    s({{"VALOR_BASE_CIAP_BEM", 30}, {"VALOR_BASE_DEPRECIACAO_BEM", 0}});
    chaves.controleBem = true;
    custo(chaves);
    EXPECT_DOUBLE_EQ(item.fieldByName(QStringLiteral("VALOR_BASE_DEPRECIACAO_BEM")).asFloat(), 70);
    s({{"VALOR_BASE_DEPRECIACAO_BEM", 55}});
    chaves.quantidadeAntes = 1;
    chaves.baseCiapAntes = 30;
    chaves.custoAntes = 100;
    custo(chaves);
    EXPECT_DOUBLE_EQ(item.fieldByName(QStringLiteral("VALOR_BASE_DEPRECIACAO_BEM")).asFloat(), 55);
    chaves.custoAntes = 90;
    custo(chaves);
    EXPECT_DOUBLE_EQ(item.fieldByName(QStringLiteral("VALOR_BASE_DEPRECIACAO_BEM")).asFloat(), 70);
}

KAVRO_DB_TEST_SUITE(CustoLegadoDb);

} // namespace
} // namespace kavro::test
