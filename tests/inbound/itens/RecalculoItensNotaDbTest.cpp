// The spreading of the header discount and expenses over the items, the cents left over, the cost
// distribution that follows, the refusals and the question about taxes changed by hand, and the
// recomputation of the items' unit costs.
#include "ItensNotaTestSupport.h"
#include "inbound/itens/RecalculoItensNota.h"
#include "platform/core/Exceptions.h"
#include "platform/db/StatementFaults.h"

#include <cmath>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

class EditorRecalculoDeTeste : public inbound::IEditorRecalculoItens {
public:
    explicit EditorRecalculoDeTeste(FakeItem* item) : item_(item) {}
    // The item editor pointed at the row, and its context.
    inbound::ContextoGravacaoItem contextoGravacaoItem(db::Query& linhas) override
    {
        item_->setMainTable(&linhas);
        return item_->contextoGravacao();
    }
    void antesDeGravarItem() override { item_->antesDeGravarItem(); }
    void focaTotalProdutos() override { acoes << QStringLiteral("foco:produtos"); }
    db::Query* reabreItens() override
    {
        acoes << QStringLiteral("reabre");
        return itens;
    }
    void aposRegenerarTributacao() override { acoes << QStringLiteral("tributacao"); }
    QStringList acoes;
    db::Query* itens = nullptr;

private:
    FakeItem* item_;
};

class RecalculoItensNotaDb : public ItensNotaDbTest {
protected:
    void SetUp() override
    {
        ItensNotaDbTest::SetUp();
        if (IsSkipped())
            return;
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, OPERACAO, CODIGO_TIPO_TRIBUTACAO, "
             "TRIBUTADO_ALIQUOTA_ZERO) VALUES ('50', 'E', 1, 0)");
        recalculo = std::make_unique<EditorRecalculoDeTeste>(itemEditor.get());
        for (const char* c : {"SEQUENCIAL_NOTA_ENTRADA", "TOTAL_PRODUTOS", "DESCONTOS", "DESPESAS_ACESSORIAS", "VALOR_SERVICO"})
            nota.addField(QString::fromLatin1(c), db::FieldType::Float);
        nota.open();
        nota.append();
        nota.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setValue(kNotaItens);
    }
    void TearDown() override
    {
        recalculo.reset();
        ItensNotaDbTest::TearDown();
    }

    // The invoice as stored and as the header shows it after the user's change.
    void notaCom(double produtos, double descontos, double despesas, double servico = 0)
    {
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, TOTAL_PRODUTOS, DESCONTOS, "
                            "DESPESAS_ACESSORIAS, VALOR_SERVICO) VALUES (9700, 1, %1, %2, %3, %4)")
                 .arg(produtos)
                 .arg(descontos)
                 .arg(despesas)
                 .arg(servico));
        const std::pair<const char*, double> valores[] = {
            {"TOTAL_PRODUTOS", produtos}, {"DESCONTOS", descontos}, {"DESPESAS_ACESSORIAS", despesas}, {"VALOR_SERVICO", servico}};
        for (const auto& [c, v] : valores)
            nota.fieldByName(QString::fromLatin1(c)).setValue(v);
        recalculo->new_total_produtos = produtos;
        recalculo->old_total_produtos = produtos;
        recalculo->new_descontos = descontos;
        recalculo->new_despesas_acessorias = despesas;
    }
    void item(double chave, double valor, const QString& extra = {}, const QString& valores = {})
    {
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, "
                            "CODIGO_ALMOXARIFADO, VALOR_TOTAL, VALOR_MERCADORIA, QUANTIDADE_UND, CODIGO_SITUACAO_TRIBUTARIA, "
                            "SITUACAO_TRIBUTARIA_IPI, SITUACAO_TRIBUTARIA_PIS, TRIBUTACAO_ALTERADA_MANUAL, DESCONTO_NOTA, "
                            "DESPESAS_ACESSORIAS, ACRESCIMO_NOTA%3) VALUES (%1, 9700, 9700, 9701, %2, %2, 10, '090', '03', '70', 0, 0, 0, 0%4)")
                 .arg(chave)
                 .arg(valor)
                 .arg(extra, valores));
    }
    double coluna(double chave, const char* c)
    {
        return db::convert::toFloat(
            valor(QStringLiteral("SELECT %1 FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = %2").arg(QLatin1String(c)).arg(chave)));
    }
    std::vector<double> descontos()
    {
        return {coluna(9701, "DESCONTO_NOTA"), coluna(9702, "DESCONTO_NOTA"), coluna(9703, "DESCONTO_NOTA")};
    }
    void recalcula() { inbound::RecalculoItensNota(nota, *recalculo).RecalculaImpostoItens(); }

    db::MemDataset nota;
    std::unique_ptr<EditorRecalculoDeTeste> recalculo;
};

TEST_P(RecalculoItensNotaDb, HeaderDiscountOverThreeEqualItems)
{
    const struct {
        const char* caso;
        double produtos;
        std::vector<double> esperado;
    } casos[] = {
        {"items add up: the cent on the first of the greatest", 300, {33.34, 33.33, 33.33}},
        {"items do not add up: no leftover", 400, {25, 25, 25}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA");
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
        notaCom(c.produtos, 100, 0);
        recalculo->old_descontos = 0;
        recalculo->acoes.clear();
        for (double k : {9701, 9702, 9703})
            item(k, 100);
        recalcula();
        const std::vector<double> d = descontos();
        for (size_t i = 0; i < d.size(); ++i)
            EXPECT_NEAR(d[i], c.esperado[i], 1e-9) << i;
        EXPECT_TRUE(recalculo->acoes.contains(QStringLiteral("tributacao")));
        EXPECT_EQ(recalculo->old_descontos, 100);
    }
    // Unit values net of the discount: the material's 300 less its share of the discount, per unit.
    EXPECT_NEAR(coluna(9701, "VALOR_UNITARIO"), (300.0 - 100.0 * 300 / 400) / 10, 1e-9);
}

TEST_P(RecalculoItensNotaDb, AFailureLeavesTheItemsDoneWritten)
{
    // The connection fails at each statement of the recalculation in turn: the items spread before
    // the failure keep their share, the others keep what they had, and none is half written.
    bool terminou = false;
    for (int n = 1; n < 400 && !terminou; ++n) {
        SCOPED_TRACE(n);
        exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA");
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
        notaCom(300, 100, 0);
        recalculo->old_descontos = 0;
        for (double k : {9701, 9702, 9703})
            item(k, 100);
        {
            db::ScopedStatementFault falha(db(), n);
            try {
                recalcula();
            } catch (const Error&) {
            }
            terminou = !falha.fired();
        }
        const std::vector<double> d = descontos();
        if (terminou) {
            EXPECT_NEAR(d[0] + d[1] + d[2], 100, 1e-9);
            break;
        }
        // a prefix of the items spread: a share of 33.33 or 33.34, then the old zeros
        bool antigos = false;
        for (size_t i = 0; i < d.size(); ++i) {
            if (d[i] == 0)
                antigos = true;
            else
                EXPECT_FALSE(antigos) << "item " << i << " spread after an item left as it was";
            EXPECT_TRUE(d[i] == 0 || std::abs(d[i] - 33.33) < 0.015) << i << ": " << d[i];
        }
    }
    EXPECT_TRUE(terminou);
}

TEST_P(RecalculoItensNotaDb, ExpensesFollowTheItemsAndTheirCostDistribution)
{
    notaCom(300, 0, 10);
    recalculo->old_despesas_acessorias = 0;
    for (double k : {9701, 9702, 9703})
        item(k, 100);
    exec("INSERT INTO KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_ITEM_ENTRADA, VALOR, CODIGO_MATERIAL, "
         "CODIGO_ALMOXARIFADO, SEQUENCIAL_NOTA_ENTRADA) VALUES (9701, 9701, 60, 9700, 9701, 9700)");
    exec("INSERT INTO KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_ITEM_ENTRADA, VALOR, CODIGO_MATERIAL, "
         "CODIGO_ALMOXARIFADO, SEQUENCIAL_NOTA_ENTRADA) VALUES (9702, 9701, 40, 9700, 9701, 9700)");
    recalcula();
    EXPECT_NEAR(coluna(9701, "DESPESAS_ACESSORIAS"), 3.34, 1e-9);
    EXPECT_NEAR(coluna(9701, "ACRESCIMO_NOTA"), 3.34, 1e-9);
    EXPECT_NEAR(coluna(9702, "DESPESAS_ACESSORIAS"), 3.33, 1e-9);
    // The distribution carries the item's value with its expenses, to the cent.
    EXPECT_NEAR(db::convert::toFloat(valor("SELECT SUM(VALOR) FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA")), 103.34, 1e-9);
}

TEST_P(RecalculoItensNotaDb, RefusalsWhileProductsAndServicesAreZero)
{
    const struct {
        const char* caso;
        double descontos, despesas;
        const char* mensagem;
    } casos[] = {
        {"expenses", 0, 10, "Para informar despesas acessórias o campo Valor Produtos deve ser maior que zero!"},
        {"discount", 10, 0, "Para informar descontos o campo Valor Produtos deve ser maior que zero!"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA");
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
        dialogos.clear();
        recalculo->acoes.clear();
        notaCom(0, c.descontos, c.despesas);
        item(9701, 100);
        EXPECT_THROW(recalcula(), Abort);
        EXPECT_EQ(dialogos.texts(), QStringList{QString::fromUtf8(c.mensagem)});
        EXPECT_EQ(recalculo->acoes, QStringList{QStringLiteral("foco:produtos")});
        EXPECT_EQ(coluna(9701, "DESCONTO_NOTA"), 0);
        EXPECT_EQ(coluna(9701, "DESPESAS_ACESSORIAS"), 0);
    }
}

TEST_P(RecalculoItensNotaDb, TaxesChangedByHandAskFirst)
{
    for (bool continua : {false, true}) {
        SCOPED_TRACE(continua);
        exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA");
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
        dialogos.clear();
        recalculo->acoes.clear();
        notaCom(300, 30, 0);
        recalculo->old_total_produtos = 250;
        recalculo->old_descontos = 20;
        recalculo->old_despesas_acessorias = 5;
        item(9701, 300);
        exec("UPDATE KAVRO_MAT.ITEM_ENTRADA SET TRIBUTACAO_ALTERADA_MANUAL = 1");
        dialogos.answer(continua ? ui::Button::Yes : ui::Button::No);
        recalcula();
        ASSERT_EQ(dialogos.shown().size(), 1u);
        EXPECT_EQ(dialogos.shown()[0].kind, ui::MessageKind::Confirmation);
        if (continua) {
            EXPECT_NEAR(coluna(9701, "DESCONTO_NOTA"), 30, 1e-9);
            EXPECT_EQ(coluna(9701, "TRIBUTACAO_ALTERADA_MANUAL"), 0);
            continue;
        }
        EXPECT_EQ(nota.fieldByName(QStringLiteral("TOTAL_PRODUTOS")).asFloat(), 250);
        EXPECT_EQ(nota.fieldByName(QStringLiteral("DESCONTOS")).asFloat(), 20);
        EXPECT_EQ(nota.fieldByName(QStringLiteral("DESPESAS_ACESSORIAS")).asFloat(), 5);
        EXPECT_EQ(recalculo->new_descontos, 20);
        EXPECT_EQ(recalculo->new_total_produtos, 250);
        EXPECT_EQ(coluna(9701, "DESCONTO_NOTA"), 0);
        EXPECT_FALSE(recalculo->acoes.contains(QStringLiteral("tributacao")));
    }
}

TEST_P(RecalculoItensNotaDb, NothingToSpread)
{
    const struct {
        const char* caso;
        double oldProdutos, oldDescontos, newDescontos, oldDespesas, newDespesas;
    } casos[] = {{"nothing changed", 300, 10, 10, 0, 0}, {"no discount nor expenses before or after", 200, 0, 0, 0, 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA");
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
        recalculo->acoes.clear();
        notaCom(300, c.newDescontos, c.newDespesas);
        recalculo->old_total_produtos = c.oldProdutos;
        recalculo->old_descontos = c.oldDescontos;
        recalculo->old_despesas_acessorias = c.oldDespesas;
        item(9701, 300);
        recalcula();
        EXPECT_TRUE(recalculo->acoes.isEmpty());
    }
}

TEST_P(RecalculoItensNotaDb, ItemDiscountsOfTheirOwnShareNothing)
{
    notaCom(300, 100, 0);
    recalculo->old_descontos = 0;
    item(9701, 100);
    item(9702, 100, QStringLiteral(", VALOR_DESCONTO_ITEM"), QStringLiteral(", 5"));
    item(9703, 100);
    recalcula();
    // No share for any item; the leftovers still compare the header discount with the items' sum.
    EXPECT_EQ(coluna(9702, "DESCONTO_NOTA"), 0);
    EXPECT_EQ(coluna(9703, "DESCONTO_NOTA"), 0);
    EXPECT_NEAR(coluna(9701, "DESCONTO_NOTA"), 100, 1e-9);
}

TEST_P(RecalculoItensNotaDb, UnitCostsRecomputedOnlyWhenTheFirstItemCarriesCredits)
{
    const struct {
        const char* caso;
        const char* ipiPrimeiro;
        int recalculados;
    } casos[] = {{"first item exempt, later taxed", "03", 0}, {"first item with IPI taxed", "50", 2}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA");
        registro->chamadas.clear();
        item(9701, 100);
        item(9702, 100);
        exec(QStringLiteral("UPDATE KAVRO_MAT.ITEM_ENTRADA SET SITUACAO_TRIBUTARIA_IPI = '%1' WHERE SEQUENCIAL_ITEM_ENTRADA = 9701")
                 .arg(QLatin1String(c.ipiPrimeiro)));
        exec("UPDATE KAVRO_MAT.ITEM_ENTRADA SET SITUACAO_TRIBUTARIA_IPI = '50' WHERE SEQUENCIAL_ITEM_ENTRADA = 9702");
        db::Query lidos(db());
        lidos.sql() << "SELECT SEQUENCIAL_ITEM_ENTRADA, SITUACAO_TRIBUTARIA_IPI, CODIGO_SITUACAO_TRIBUTARIA, SITUACAO_TRIBUTARIA_PIS,"
                    << " VALOR_UNITARIO FROM KAVRO_MAT.ITEM_ENTRADA ORDER BY SEQUENCIAL_ITEM_ENTRADA";
        lidos.open();
        db::MemDataset itens;
        itens.copyStructure(lidos);
        itens.open();
        itens.loadFromDataSet(lidos);
        int postados = 0;
        itens.afterPost = [&postados](db::Query&) { ++postados; };
        recalculo->itens = &itens;
        recalculo->solicita_boletim_ocorrencia = 1;
        inbound::RecalculoItensNota(nota, *recalculo).atualizaDadosCustoMedioUnitario();
        EXPECT_EQ(registro->chamadas.count(QStringLiteral("TF_Nota_Entrada_Detalhe_Item_Novo.Valor_Unitario")), c.recalculados);
        EXPECT_EQ(postados, c.recalculados);
        EXPECT_EQ(recalculo->solicita_boletim_ocorrencia, c.recalculados ? 0 : 1);
    }
}

KAVRO_DB_TEST_SUITE(RecalculoItensNotaDb);

} // namespace
} // namespace kavro::test
