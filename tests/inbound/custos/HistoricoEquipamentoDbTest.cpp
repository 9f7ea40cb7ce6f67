/*
 * Posts an equipment history row for one invoice and reads it back from the database. Two invoices
 * each charge a different asset, and the beforePost hook lets the row through only when its asset
 * is charged by the invoice in hand. A refused post leaves the row in edit, so the test corrects
 * that same row and posts it again. Closing and reopening the query then shows what was stored
 * rather than what the dataset still held.
 */
#include "TitulosPagarTestSupport.h"
#include "inbound/custos/HistoricoEquipamento.h"

namespace kavro::test {
namespace {

class HistoricoEquipamentoDbTest : public TitulosPagarDbTest {
protected:
    // Counts the calls of the focus callback handed to the check; the single refusal must leave it
    // at 1.
    int focos = 0;
};

TEST_P(HistoricoEquipamentoDbTest, OnlyAnAssetOfThisInvoicesDistributionTakesANoteStoredWhole)
{
    const int essa = nota(100);
    const int outra = nota(100);
    exec("INSERT INTO KAVRO_FIS.BEM (ID_BEM, CODIGO_BEM, DESCRICAO) VALUES (9750, 501, 'CAMINHAO')");
    exec("INSERT INTO KAVRO_FIS.BEM (ID_BEM, CODIGO_BEM, DESCRICAO) VALUES (9751, 502, 'EMPILHADEIRA')");
    // The chain is invoice, item, cost object, asset: 9750 hangs from `essa` through item 9760,
    // and 9751 from `outra` through item 9761.
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA) VALUES (9760, %1)").arg(essa));
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA) VALUES (9761, %1)").arg(outra));
    exec("INSERT INTO KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_ITEM_ENTRADA, ID_BEM, VALOR) VALUES (9760, 9760, 9750, 10)");
    exec("INSERT INTO KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_ITEM_ENTRADA, ID_BEM, VALOR) VALUES (9761, 9761, 9751, 10)");

    db::UpdateSQL upd;
    inbound::preparaUpdHistoricoEquip(upd);
    db::Query historico(db());
    historico.sql() = inbound::sqlHistoricoEquip();
    historico.paramByName("sequencial_nota_entrada").setAsFloat(essa);
    historico.setUpdateObject(&upd);
    historico.beforePost = [essa, this](db::Query& q) { inbound::verificaHistoricoEquip(q, essa, [this] { ++focos; }); };
    historico.open();

    const QString nota60 = QStringLiteral("TROCA DE PNEUS E REVISAO DOS FREIOS DIANTEIROS E TRASEIROS OK");
    historico.append();
    inbound::novoHistoricoEquip(historico, essa);
    historico.fieldByName("ID_BEM").setAsFloat(9751);   // charged only by the other invoice
    historico.fieldByName("OBSERVACOES").setAsString(nota60);
    EXPECT_THROW(historico.post(), Abort);
    EXPECT_EQ(dialogos().texts(), QStringList{"Bem Inválido! Não existe lançamentos para o mesmo nesta nota !"});
    EXPECT_EQ(focos, 1);
    EXPECT_TRUE(historico.editing());

    historico.fieldByName("ID_BEM").setAsFloat(9750);
    historico.post();
    // Right after the post the short text holds 40 characters, and after the reopening 50. The
    // note is longer than both, so each cut shows.
    EXPECT_EQ(historico.fieldByName("OBSERVACAO").asString(), nota60.left(40));
    historico.close();
    historico.open();
    ASSERT_EQ(historico.recordCount(), 1);
    EXPECT_EQ(historico.fieldByName("OBSERVACOES").asString(), nota60);
    EXPECT_EQ(historico.fieldByName("OBSERVACAO").asString(), nota60.left(50));
    EXPECT_EQ(historico.fieldByName("CODIGO_BEM").asInteger(), 501);
}

} // namespace

KAVRO_DB_TEST_SUITE(HistoricoEquipamentoDbTest);

} // namespace kavro::test
