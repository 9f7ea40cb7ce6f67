// The entry tax rules as the XML import reaches them once the plug-in's factories are in: nothing is
// installed for them, the import's switch and the three look-ups it calls answer the rules of the
// database.
#include "TestDatabase.h"

#include "inbound/tributos/U_RegraImpostoEntrada.h"
#include "platform/db/Database.h"
#include "plugin/Fabricas.h"
#include "xmlimport/GeracaoImportacao.h"
#include "xmlimport/MotorImportacaoXml.h"

#include <gtest/gtest.h>

using namespace kavro;
using kavro::test::DbTest;

namespace {

// Registers the test's database under the alias "Data_Base" for the length of each test, so that
// code asking for it by that name reaches the rows inserted here.
class RegrasImpostoEntradaPlugin : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip inside the base SetUp returns only from there, so it has to be asked for before
        // db() is used.
        if (IsSkipped())
            return;
        db::Database::setAlias(QStringLiteral("Data_Base"), db());
    }
    void TearDown() override
    {
        // Taken out before the base class tears down, so the alias doesn't outlive the database it
        // names.
        db::Database::removeAlias(QStringLiteral("Data_Base"));
        DbTest::TearDown();
    }
};

TEST_P(RegrasImpostoEntradaPlugin, TheImportReadsTheInboundRulesWithNothingInstalled)
{
    // The automatic taxes start on 01/01/2025; the entry date used below, 10/06/2025, falls after
    // it, and the switch is expected on.
    exec("INSERT INTO KAVRO.CONFIG_KAVRO (ID_CONFIG, INICIO_IMPOSTO_ENTRADA_AUTO) VALUES (1, '2025-01-01')");
    exec("INSERT INTO KAVRO_FIS.PARAMETRO_IMP_ENT_ICMS (ID_PARAMETRO_IMP_ENT_ICMS, SEQUENCIAL_CATEGORIA_ENTRADA, UF_ORIGEM, UF_DESTINO,"
         " CODIGO_SITUACAO_TRIBUTARIA) VALUES (51, 50, 'SP', 'MG', '000')");
    exec("INSERT INTO KAVRO_FIS.PARAMETRO_IMP_ENT_IPI (ID_PARAMETRO_IMP_ENT_IPI, SEQUENCIAL_CATEGORIA_ENTRADA, ID_CLASSIFICACAO_FISCAL)"
         " VALUES (52, 50, 77)");
    exec("INSERT INTO KAVRO_FIS.PARAMETRO_IMP_ENT_PISCOFINS (ID_PARAMETRO_IMP_ENT_PISCOFINS, SEQUENCIAL_CATEGORIA_ENTRADA) VALUES (53, 50)");
    plugin::instalaFabricas();
    const QDate dia(2025, 6, 10);
    xmlimport::MotorImportacaoXml motor(xmlimport::terceiraGeracao());
    motor.tela.dataEntrada = dia;
    motor.HabilitaDesabilitaImpostoEntradaAutomatico();
    EXPECT_TRUE(motor.estado.vImpostoEntradaAutomatico);
    EXPECT_EQ(motor.estado.vDataImpostoEntradaAutomatico.toDateTime().date(), QDate(2025, 1, 1));
    EXPECT_TRUE(motor.tela.btnVisualizaRegrasImpostosVisivel);
    const inbound::TRetornaRegra icms = inbound::BuscaRegraICMSEntrada(50, QStringLiteral("SP"), QStringLiteral("MG"), 1, 2, 77, dia);
    // An ASSERT, because the first element is read next; it holds the rule's id, 51.
    ASSERT_EQ(icms.size(), 32u);
    EXPECT_EQ(icms[0].toInt(), 51);
    EXPECT_EQ(inbound::BuscaRegraIPIEntrada(50, 77, 5, dia).front().toInt(), 52);
    EXPECT_EQ(inbound::BuscaRegraPisCofinsEntrada(50, 77, 2, 5, dia).size(), 19u);
    // Category 51 has no rule, as the three rows are all of category 50, so the look-up answers
    // semRegra().
    EXPECT_EQ(inbound::BuscaRegraIPIEntrada(51, 77, 5, dia), inbound::semRegra());
}

KAVRO_DB_TEST_SUITE(RegrasImpostoEntradaPlugin);

} // namespace
