// The write rules of the item rows read back from the table: empty amounts as 0, MOTREDADREM 9, the
// copied rates, the ICMS situation on insert only, the release flags from their aliases, the old key;
// and a record of a writer's layout inserted as it was filled.
#include "core/CoreDbTest.h"
#include "inbound/itens/UpdItemEntrada.h"
#include "platform/db/UpdateSQL.h"

#include <gtest/gtest.h>
#include <stdexcept>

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

// A layout's bound columns go in as the record holds them (a number, a text, a Null number), its
// expressions as written (a literal, the CFOP's look-up on the row's own value), a column it does not
// name keeps the table's default; a column outside the layout, or left without a value, is refused
// before anything is written.
TEST_P(UpdItemEntradaDb, aRecordOfALayoutIsInsertedAsFilled)
{
    exec("INSERT INTO KAVRO_FIS.TIPO_CREDITO_CFOP (CODIGO_TIPO_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (106, 1102)");
    exec("INSERT INTO KAVRO_FIS.TIPO_CREDITO_CFOP (CODIGO_TIPO_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (101, 1102)");
    using C = inbound::LayoutItemEntrada::Coluna;
    static const inbound::LayoutItemEntrada layout{
        C{"SEQUENCIAL_ITEM_ENTRADA"}, C{"SEQUENCIAL_NOTA_ENTRADA"}, C{"CODIGO_MATERIAL"}, C{"CODIGO_NATUREZA_OPERACAO"},
        C{"SITUACAO_TRIBUTARIA_IPI"}, C{"VALOR_FRETE"}, C{"DESCONTO_NOTA", db::SqlFragment("0")},
        C{"CODIGO_TIPO_CREDITO", inbound::kTipoCreditoDaNatureza},
    };
    inbound::RegistroItemEntrada r(layout);
    r.numero("SEQUENCIAL_ITEM_ENTRADA", 9751);
    r.numero("SEQUENCIAL_NOTA_ENTRADA", 9740);
    r.numero("CODIGO_MATERIAL", 9700);
    r.numero("CODIGO_NATUREZA_OPERACAO", 1102);
    r.texto("SITUACAO_TRIBUTARIA_IPI", QStringLiteral("049"));
    EXPECT_THROW(r.numero("VALOR_IPI", 1), std::logic_error);
    EXPECT_THROW(r.numero("DESCONTO_NOTA", 1), std::logic_error);
    EXPECT_THROW(inbound::insereItemEntrada(db(), r), std::logic_error);
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.ITEM_ENTRADA"), 0);

    r.numeroOuNulo("VALOR_FRETE", QVariant());
    EXPECT_EQ(inbound::insereItemEntrada(db(), r), 1);
    EXPECT_EQ(linhas("SELECT SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, SITUACAO_TRIBUTARIA_IPI, DESCONTO_NOTA, CODIGO_TIPO_CREDITO, VALOR_ICMS"
                     " FROM KAVRO_MAT.ITEM_ENTRADA"),
              QStringList{QStringLiteral("9740|9700|049|0|101|0")});
    EXPECT_TRUE(coluna("VALOR_FRETE", 9751).isNull());
}

KAVRO_DB_TEST_SUITE(UpdItemEntradaDb);

} // namespace
} // namespace kavro::test
