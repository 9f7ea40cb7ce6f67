// The entry tax rules as the XML import reaches them after the composition root's fill: the switch and
// the three look-ups answer through IRegrasImpostoEntrada.h alone as the inbound routines do.
#include "TestDatabase.h"

#include "inbound/tributos/IRegrasImpostoEntrada.h"
#include "platform/db/Database.h"
#include "plugin/Fabricas.h"

#include <gtest/gtest.h>

using namespace kavro;
using kavro::test::DbTest;

namespace {

class RegrasImpostoEntradaPlugin : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        db::Database::setAlias(QStringLiteral("Data_Base"), db());
    }
    void TearDown() override
    {
        inbound::instalaRegrasImpostoEntrada(nullptr);
        db::Database::removeAlias(QStringLiteral("Data_Base"));
        DbTest::TearDown();
    }
};

TEST_P(RegrasImpostoEntradaPlugin, TheCompositionRootInstallsTheInboundRules)
{
    exec("INSERT INTO KAVRO.CONFIG_KAVRO (ID_CONFIG, INICIO_IMPOSTO_ENTRADA_AUTO) VALUES (1, '2025-01-01')");
    exec("INSERT INTO KAVRO_FIS.PARAMETRO_IMP_ENT_ICMS (ID_PARAMETRO_IMP_ENT_ICMS, SEQUENCIAL_CATEGORIA_ENTRADA, UF_ORIGEM, UF_DESTINO,"
         " CODIGO_SITUACAO_TRIBUTARIA) VALUES (51, 50, 'SP', 'MG', '000')");
    exec("INSERT INTO KAVRO_FIS.PARAMETRO_IMP_ENT_IPI (ID_PARAMETRO_IMP_ENT_IPI, SEQUENCIAL_CATEGORIA_ENTRADA, ID_CLASSIFICACAO_FISCAL)"
         " VALUES (52, 50, 77)");
    exec("INSERT INTO KAVRO_FIS.PARAMETRO_IMP_ENT_PISCOFINS (ID_PARAMETRO_IMP_ENT_PISCOFINS, SEQUENCIAL_CATEGORIA_ENTRADA) VALUES (53, 50)");
    inbound::instalaRegrasImpostoEntrada(nullptr);
    EXPECT_FALSE(inbound::regrasImpostoEntrada().ImpostoEntradaAutomaticoAtivo());
    plugin::instalaFabricas();
    inbound::IRegrasImpostoEntrada& r = inbound::regrasImpostoEntrada();
    const QDate dia(2025, 6, 10);
    EXPECT_TRUE(r.ImpostoEntradaAutomaticoAtivo());
    EXPECT_EQ(r.InicioImpostoEntradaAutomatico().toDateTime().date(), QDate(2025, 1, 1));
    const inbound::TRetornaRegra icms = r.BuscaRegraICMSEntrada(50, QStringLiteral("SP"), QStringLiteral("MG"), dia, 77, 2, 1);
    ASSERT_EQ(icms.size(), 32u);
    EXPECT_EQ(icms[0].toInt(), 51);
    EXPECT_EQ(r.BuscaRegraIPIEntrada(50, 77, 5, dia).front().toInt(), 52);
    EXPECT_EQ(r.BuscaRegraPisCofinsEntrada(50, 77, 2, dia, 5).size(), 19u);
    EXPECT_EQ(r.BuscaRegraIPIEntrada(51, 77, 5, dia), inbound::semRegra());
}

KAVRO_DB_TEST_SUITE(RegrasImpostoEntradaPlugin);

} // namespace
