// The unit cost of an inbound item over its chain of complements, on both databases, and the value
// panel's rules: the item total, the unit value from the goods value and the stock quantity.
#include "CadeiaComplementoTeste.h"
#include "core/CoreDbTest.h"
#include "inbound/itens/CustoUnitarioItem.h"
#include "inbound/itens/ValoresItemEntrada.h"
#include "platform/core/Exceptions.h"
#include "platform/db/MemDataset.h"
#include "platform/ui/DialogService.h"

#include <gtest/gtest.h>
#include <memory>

namespace kavro::test {
namespace {

using namespace inbound;

// Checks the arithmetic of an inbound item's cost and of its value panel by setting fields on
// in-memory invoice and item rows and comparing the results with sums worked out by hand. The
// fixture opens those rows with the fields named here and builds three queries, through which
// custo() lets Valor_Unitario reach stored invoices. Values set in one step stay for the next, so
// within a test the order of the steps matters. The chain tests store invoices first and then edit
// one of them, to see what the cost becomes from each end.
const char* const kCamposItemCusto[] = {
    "CODIGO_MATERIAL", "VALOR_MERCADORIA", "VALOR_FRETE", "IPI", "VALOR_IPI", "CREDITA_IPI", "CREDITA_ICMS", "ICMS", "REDUCAO_ICMS",
    "CREDITA_PIS", "VALOR_PIS_NFE", "CREDITA_COFINS", "VALOR_COFINS_NFE", "CREDITA_ICMS_ST", "VALOR_ICMS_ST", "VALOR_ICMS_ST_RETIDO",
    "VALOR_DIFERENCIAL_ALIQUOTA", "QUANTIDADE_UND", "VALOR_UNITARIO", "TOTAL_PRODUTOS_NOTA", "DESCONTOS_NOTA",
    "DESPESAS_ACESSORIAS_NOTA", "FRETE_NOTA", "CODIGO_EMPRESA", "VALOR_UNITARIO_ITEM", "QUANTIDADE_CONVERSAO",
    "PERCENTUAL_DESCONTO_ITEM", "VALOR_DESCONTO_ITEM", "VALOR_TOTAL"};

class CustoItemDb : public CustoItemDbTest {
protected:
    void SetUp() override
    {
        CustoItemDbTest::SetUp();
        if (IsSkipped())
            return;
        // The unit of measure is opened apart from the list because it holds text such as "CX",
        // not a number.
        abreLinhas(kCamposItemCusto, {{"CODIGO_UNIDADE_MEDIDA", 6}});
        complementar_ = std::make_unique<db::Query>(db());
        origem_ = std::make_unique<db::Query>(db());
        itemNota_ = std::make_unique<db::Query>(db());
        montaConsultasCustoItem(*complementar_, *origem_, *itemNota_);
    }
    // Makes a new source over the same three queries at each call and returns the new cost alone.
    double custo()
    {
        FonteCustoItemBanco fonte(*complementar_, *origem_, *itemNota_);
        return Valor_Unitario(fonte, nota, item).novo;
    }

    // the editor's three queries, made once the database is up
    std::unique_ptr<db::Query> complementar_;
    std::unique_ptr<db::Query> origem_;
    std::unique_ptr<db::Query> itemNota_;
};

TEST_P(CustoItemDb, OneRowsCostWithItsCreditsAndShares)
{
    // The row is 1000 of the invoice's 2000, so it bears half of the discount (50) and half of the
    // expenses (20).
    n({{"TOTAL_PRODUTOS", 2000}, {"DESCONTOS", 100}, {"DESPESAS_ACESSORIAS", 40}});
    s({{"VALOR_MERCADORIA", 1000}, {"VALOR_FRETE", 15}, {"IPI", 10}, {"VALOR_IPI", 100}, {"CREDITA_IPI", 1}, {"CREDITA_ICMS", 1},
       {"ICMS", 12}, {"CREDITA_PIS", 1}, {"VALOR_PIS_NFE", 16.50}, {"CREDITA_COFINS", 1}, {"VALOR_COFINS_NFE", 76},
       {"QUANTIDADE_UND", 1}});
    // 1000 - 50 + 20 + 15 freight = 985. Less ICMS of 114 (12 % of 950), PIS 16.50 and COFINS 76,
    // that leaves 778.50; the IPI of 100 is credited and adds nothing.
    EXPECT_DOUBLE_EQ(custo(), 778.50);
    EXPECT_EQ(item.fieldByName(QStringLiteral("TOTAL_PRODUTOS_NOTA")).asFloat(), 2000) << "the invoice totals copied into the row";
    s({{"QUANTIDADE_UND", 10}});
    EXPECT_DOUBLE_EQ(custo(), 77.85);
    s({{"QUANTIDADE_UND", 0}});
    EXPECT_DOUBLE_EQ(custo(), 778.50) << "a stock quantity of 0 divides by 1";

    // a 100 % reduction credits on the unreduced value; the retained ST with ST 0 is added
    n({{"TOTAL_PRODUTOS", 1000}, {"DESCONTOS", 0}, {"DESPESAS_ACESSORIAS", 0}});
    // PIS and COFINS keep their earlier values, but with the credit switches off they are no
    // longer subtracted.
    s({{"VALOR_FRETE", 0}, {"VALOR_IPI", 0}, {"CREDITA_IPI", 0}, {"CREDITA_PIS", 0}, {"CREDITA_COFINS", 0}, {"REDUCAO_ICMS", 100},
       {"QUANTIDADE_UND", 1}});
    // 12 % of the full 1000 is credited: 1000 - 120.
    EXPECT_DOUBLE_EQ(custo(), 880);
    s({{"CREDITA_ICMS", 0}, {"CREDITA_ICMS_ST", 1}, {"VALOR_ICMS_ST", 0}, {"VALOR_ICMS_ST_RETIDO", 12.34}});
    EXPECT_DOUBLE_EQ(custo(), 1012.34);
    s({{"CREDITA_ICMS_ST", 0}, {"VALOR_DIFERENCIAL_ALIQUOTA", 5}});
    EXPECT_DOUBLE_EQ(custo(), 1005) << "the DIFAL is added whatever \"DIF (+)\" says; the retained ST only with \"ICMS ST (+)\"";

    // the share of an invoice discount rounds by the text rule: 0.125 gives 0.13
    n({{"TOTAL_PRODUTOS", 200}, {"DESCONTOS", 0.25}});
    s({{"VALOR_MERCADORIA", 100}, {"VALOR_ICMS_ST_RETIDO", 0}, {"VALOR_DIFERENCIAL_ALIQUOTA", 0}});
    // The row carries half of the 0.25 discount. Rounding 0.125 to the even cent would give 0.12
    // and a cost of 99.88.
    EXPECT_DOUBLE_EQ(custo(), 99.87);
}

TEST_P(CustoItemDb, NothingOutsideEditAndTheOldCostKept)
{
    // Posting takes the row out of edit, and Valor_Unitario then reports that it calculated
    // nothing.
    item.post();
    FonteCustoItemBanco fonte(*complementar_, *origem_, *itemNota_);
    EXPECT_FALSE(Valor_Unitario(fonte, nota, item).calculou);
    item.edit();
    s({{"VALOR_MERCADORIA", 10}, {"VALOR_UNITARIO", 3}, {"QUANTIDADE_UND", 1}});
    const auto r = Valor_Unitario(fonte, nota, item);
    // The result carries the cost the row held before next to the new one, so a caller can compare
    // the two.
    EXPECT_EQ(r.anterior, 3);
    EXPECT_EQ(r.novo, 10);
}

TEST_P(CustoItemDb, AComplementAndItsInvoiceGiveOneCostFromEither)
{
    // The second invoice complements number 5000 with 50 more in value and no quantity, so both
    // give (1000 + 50) / 10 = 105.
    notaGravada(100, 5000, 0, 1000, 10);
    notaGravada(200, 5001, 5000, 50, 0);
    edita(100, 1000, 10);
    EXPECT_DOUBLE_EQ(custo(), 105.00);
    edita(200, 50, 0);
    EXPECT_DOUBLE_EQ(custo(), 105.00);
}

TEST_P(CustoItemDb, ChainsThatComplementThemselvesEnd)
{
    // An invoice that names itself as its complement is counted once: 100 / 4.
    notaGravada(300, 6000, 6000, 100, 4);
    edita(300, 100, 4);
    EXPECT_DOUBLE_EQ(custo(), 25);

    // The two invoices name each other. Their values add up to 160 from either side, but the
    // divisor changes: 2 when starting from 400, 1 when starting from 500.
    notaGravada(400, 7000, 8000, 100, 2);
    notaGravada(500, 8000, 7000, 60, 0);
    edita(400, 100, 2);
    EXPECT_DOUBLE_EQ(custo(), 80) << "each invoice of the loop costed once";
    edita(500, 60, 0);
    EXPECT_DOUBLE_EQ(custo(), 160) << "the quantity of the row costed last (0, so 1)";
}

TEST_P(CustoItemDb, ValuePanelTotalsUnitValueAndStockQuantity)
{
    // Takes the message boxes the rules raise, so that their text can be checked below.
    ui::ScopedScriptedDialogs dialogos;
    s({{"VALOR_UNITARIO_ITEM", 5.5}, {"QUANTIDADE_CONVERSAO", 3}, {"PERCENTUAL_DESCONTO_ITEM", 10}, {"VALOR_IPI", 2},
       {"VALOR_ICMS_ST", 1}});
    EXPECT_FALSE(Valor_Total_Item(item));
    // 5.5 x 3 = 16.50, less 10 %. Valor_Total then builds on this stored value: 14.85 + 2 + 1 =
    // 17.85, so it has to run second.
    EXPECT_DOUBLE_EQ(item.fieldByName(QStringLiteral("VALOR_MERCADORIA")).asFloat(), 14.85);
    Valor_Total(item);
    EXPECT_DOUBLE_EQ(item.fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat(), 17.85);

    s({{"PERCENTUAL_DESCONTO_ITEM", 0}, {"VALOR_DESCONTO_ITEM", 20}});
    // True means the discount was refused: 20 exceeds 16.50, so it is set back to 0 and the goods
    // value is worked out without it.
    EXPECT_TRUE(Valor_Total_Item(item));
    ASSERT_EQ(dialogos.shown().size(), 1u);
    EXPECT_EQ(dialogos.shown()[0].text, QStringLiteral("O Valor do Desconto não pode ser maior que o Total de Produtos/Serviços."));
    EXPECT_EQ(item.fieldByName(QStringLiteral("VALOR_DESCONTO_ITEM")).asFloat(), 0);
    EXPECT_DOUBLE_EQ(item.fieldByName(QStringLiteral("VALOR_MERCADORIA")).asFloat(), 16.50);

    // the unit value from the goods value: only when none is set, never over a quantity of 0
    s({{"VALOR_UNITARIO_ITEM", 0}, {"VALOR_MERCADORIA", 30}, {"QUANTIDADE_CONVERSAO", 0}});
    Valor_Unitario_Item(item);
    EXPECT_EQ(item.fieldByName(QStringLiteral("VALOR_UNITARIO_ITEM")).asFloat(), 0);
    s({{"QUANTIDADE_CONVERSAO", 4}, {"VALOR_DESCONTO_ITEM", 2}});
    Valor_Unitario_Item(item);
    // The goods value is net of the discount, so the discount is added back first: (30 + 2) / 4.
    EXPECT_EQ(item.fieldByName(QStringLiteral("VALOR_UNITARIO_ITEM")).asFloat(), 8);
    s({{"VALOR_MERCADORIA", 99}});
    Valor_Unitario_Item(item);
    EXPECT_EQ(item.fieldByName(QStringLiteral("VALOR_UNITARIO_ITEM")).asFloat(), 8) << "a unit value already set is kept";

    exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (7, 'Carne', 'KG')");
    exec("INSERT INTO KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO (CODIGO_MATERIAL, UNIDADE, FATOR) VALUES (7, 'CX', 12)");
    s({{"CODIGO_MATERIAL", 7}, {"QUANTIDADE_CONVERSAO", 3}});
    item.fieldByName(QStringLiteral("CODIGO_UNIDADE_MEDIDA")).setValue(QStringLiteral("CX"));
    // 3 boxes of 12 KG. "PC" is neither the material's own unit nor in its conversion table, and
    // that raises an error instead of falling back to a factor of 1.
    EXPECT_EQ(quantidadeEstoqueItem(db(), item), 36);
    item.fieldByName(QStringLiteral("CODIGO_UNIDADE_MEDIDA")).setValue(QStringLiteral("PC"));
    EXPECT_THROW(quantidadeEstoqueItem(db(), item), DatabaseError);
}

KAVRO_DB_TEST_SUITE(CustoItemDb);

} // namespace
} // namespace kavro::test
