// The write rules of the item rows read back from the table: empty amounts as 0, MOTREDADREM 9, the
// copied rates, the ICMS situation on insert only, the release flags from their aliases, the old key.
#include "core/CoreDbTest.h"
#include "inbound/itens/UpdItemEntrada.h"
#include "platform/db/UpdateSQL.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

class UpdItemEntradaDb : public CoreDbTest {
protected:
    // The item rows of invoice 9740 as the items tab reads them, written through the update object.
    void abre()
    {
        itens = std::make_unique<db::Query>(db());
        upd = std::make_unique<db::UpdateSQL>();
        inbound::montaUpdItemEntrada(*upd);
        itens->sql() << "SELECT I.*, NVL(I.LIBERADO_VALOR_ICMS_NFE, 0) LIBERADO_VALOR_ICMS_NFE1,"
                     << " NVL(I.LIBERADO_VALOR_IPI_NFE, 0) LIBERADO_VALOR_IPI_NFE1, NVL(I.LIBERADO_VALOR_PIS_NFE, 0) LIBERADO_VALOR_PIS_NFE1,"
                     << " NVL(I.LIBERADO_VALOR_COFINS_NFE, 0) LIBERADO_VALOR_COFINS_NFE1, NVL(I.LIBERADO_VALOR_ISS, 0) LIBERADO_VALOR_ISS1,"
                     << " NVL(I.LIBERA_VALOR_DESONERACAO, 0) LIBERA_VALOR_DESONERACAO1"
                     << " FROM KAVRO_MAT.ITEM_ENTRADA I WHERE I.SEQUENCIAL_NOTA_ENTRADA = 9740 ORDER BY I.SEQUENCIAL_ITEM_ENTRADA";
        itens->setCachedUpdates(true);
        itens->setUpdateObject(upd.get());
        itens->open();
    }
    void grava()
    {
        itens->applyUpdates();
        itens->commitUpdates();
    }
    QVariant coluna(const char* c, double chave = 9741)
    {
        return valor(QStringLiteral("SELECT %1 FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = %2").arg(QLatin1String(c)).arg(chave));
    }
    void define(std::initializer_list<std::pair<const char*, QVariant>> valores)
    {
        for (const auto& [c, v] : valores)
            itens->fieldByName(QString::fromLatin1(c)).setValue(v);
    }

    std::unique_ptr<db::UpdateSQL> upd;
    std::unique_ptr<db::Query> itens;
};

TEST_P(UpdItemEntradaDb, WriteRulesReadBackFromTheTable)
{
    abre();
    itens->append();
    define({{"SEQUENCIAL_ITEM_ENTRADA", 9741}, {"SEQUENCIAL_NOTA_ENTRADA", 9740}, {"CODIGO_MATERIAL", 9700}, {"SEQUENCIAL_MATERIAL", 5},
            {"ICMS", 12.0}, {"IPI", 5.0}, {"CODIGO_SITUACAO_TRIBUTARIA", QStringLiteral("090")}, {"LIBERADO_VALOR_ICMS_NFE1", 1},
            {"LIBERADO_VALOR_ISS1", 1}, {"LIBERA_VALOR_DESONERACAO1", 1}, {"OPERACAO_ST_DIEF", 11}});
    itens->post();
    grava();
    const struct {
        const char* coluna;
        QVariant esperado;   // Null: stored as Null
    } inserido[] = {
        {"VALOR_TOTAL", 0},        {"QUANTIDADE", 0},        {"QUANTIDADE_UND", 0},          {"VALOR_MERCADORIA", 0},
        {"CREDITA_ICMS", 0},       {"REDUCAO_ICMS", 0},      {"ALIQUOTA_DESONERACAO", 0},    {"LIBERA_VICMSMONORET", 0},
        {"MOTREDADREM", 9},        {"ALIQUOTA_ICMS_NFE", 12}, {"ALIQUOTA_IPI_NFE", 5},       {"LIBERADO_VALOR_ICMS_NFE", 1},
        {"LIBERADO_VALOR_IPI_NFE", 0}, {"LIBERADO_VALOR_ISS", 1}, {"LIBERA_VALOR_DESONERACAO", 1}, {"SEQUENCIAL_MATERIAL", 5},
        {"SITUACAO_TRIBUTARIA_ICMS", QStringLiteral("090")}, {"OPERACAO_ST_DIEF", QVariant()}, {"VALOR_FRETE", QVariant()},
    };
    for (const auto& c : inserido) {
        SCOPED_TRACE(c.coluna);
        const QVariant v = coluna(c.coluna);
        EXPECT_EQ(v.isNull(), c.esperado.isNull());
        if (!c.esperado.isNull()) {
            EXPECT_EQ(db::convert::toString(v), db::convert::toString(c.esperado));
        }
    }

    // A change keeps the stored ICMS situation of its own field, writes the ST operation, leaves the
    // material's sequence alone and finds the row by its old key.
    abre();
    itens->first();
    itens->edit();
    define({{"SEQUENCIAL_ITEM_ENTRADA", 9742}, {"CODIGO_SITUACAO_TRIBUTARIA", QStringLiteral("020")}, {"SEQUENCIAL_MATERIAL", 6},
            {"OPERACAO_ST_DIEF", 12}, {"ICMS", QVariant()}, {"MOTREDADREM", 3}});
    itens->post();
    grava();
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 9741"), 0);
    EXPECT_EQ(coluna("SITUACAO_TRIBUTARIA_ICMS", 9742).toString(), QStringLiteral("090"));
    EXPECT_EQ(coluna("CODIGO_SITUACAO_TRIBUTARIA", 9742).toString(), QStringLiteral("020"));
    EXPECT_EQ(db::convert::toFloat(coluna("SEQUENCIAL_MATERIAL", 9742)), 5);
    EXPECT_EQ(db::convert::toFloat(coluna("OPERACAO_ST_DIEF", 9742)), 12);
    EXPECT_EQ(db::convert::toFloat(coluna("ICMS", 9742)), 0);
    EXPECT_EQ(db::convert::toFloat(coluna("ALIQUOTA_ICMS_NFE", 9742)), 0);
    EXPECT_EQ(db::convert::toFloat(coluna("MOTREDADREM", 9742)), 3);

    abre();
    itens->first();
    itens->deleteRecord();
    grava();
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 9740"), 0);
}

KAVRO_DB_TEST_SUITE(UpdItemEntradaDb);

} // namespace
} // namespace kavro::test
