// The reads of the item's IPI, PIS/COFINS and exoneration rules on both databases: the presumed-credit
// rate of BuscaAliquotaPisCofins, the PIS/COFINS situation's defaults by the company's regime, the
// exoneration's benefit, adjustment code and company switch; and the release boxes and amounts of
// the tabs' rate and base edits.
#include "core/CoreDbTest.h"
#include "inbound/tributos/DesoneracaoIcmsItem.h"
#include "inbound/tributos/ImpostosAbasItem.h"
#include "platform/db/StatementFaults.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace inbound;

// Each test starts from the same small set of rows, built so that a wrong lookup changes the
// answer: three companies that differ by regime, materials whose classification competes with
// their product's, and tax observations with and without a company. The tests only read these
// rows, so an expected number can be traced straight back to an INSERT in SetUp.
class ImpostosAbasItemDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        // A skip raised in the base SetUp only leaves that function, so the flag has to be tested
        // here. Without the return, the inserts would run with no usable database.
        if (IsSkipped())
            return;
        // Regime 1 selects the 1.65 and 7.6 columns of situation 50, and regime 2 selects 0.65 and
        // 3. Company 3 leaves its regime Null to exercise the fallback. The two adjustment rows
        // share category and state and differ in purpose, with the unwanted one inserted first, so
        // a lookup that ignored the purpose could return OUTRO.
        const char* const linhas[] = {
            "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, INCIDENCIA_TRIB_PIS_COFINS, EXIGE_BENEFICIO_FISCAL_ICMS)"
            " VALUES (1, 'Não cumulativa', 1, 1)",
            "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, INCIDENCIA_TRIB_PIS_COFINS) VALUES (2, 'Cumulativa', 2)",
            "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (3, 'Sem regime')",
            "INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, OPERACAO, CODIGO_TIPO_TRIBUTACAO,"
            " INCIDE_CUSTO_MEDIO, ALIQ_PIS_NAO_CUMULATIVO, ALIQ_PIS_CUMULATIVO, ALIQ_COFINS_NAO_CUMULATIVO, ALIQ_COFINS_CUMULATIVO,"
            " POSSUI_EXCECAO_BASE_PIS_COFINS, DEDUZ_ICMS_BASE_PIS, DEDUZ_FECP_BASE_COFINS)"
            " VALUES ('50', 'E', 1, 1, 1.65, 0.65, 7.6, 3, 1, 1, NULL)",
            "INSERT INTO KAVRO_FIS.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL, CREDITO_PRESUMIDO_PIS_COFINS) VALUES (1, 60)",
            "INSERT INTO KAVRO_FIS.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL, CREDITO_PRESUMIDO_PIS_COFINS) VALUES (2, 35)",
            "INSERT INTO KAVRO_FIS.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL) VALUES (3)",
            // 10: presumed credit of its own; 11: none; 12: its product's before its own; 13: product without, its own
            "INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, ID_CLASSIFICACAO_FISCAL) VALUES (10, 'Carcaça', 1)",
            "INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, ID_CLASSIFICACAO_FISCAL) VALUES (11, 'Sal', 3)",
            "INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, ID_CLASSIFICACAO_FISCAL) VALUES (12, 'Miúdos', 1)",
            "INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL, ID_CLASSIFICACAO_FISCAL) VALUES (120, 12, 2)",
            "INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, ID_CLASSIFICACAO_FISCAL) VALUES (13, 'Couro', 1)",
            "INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL, ID_CLASSIFICACAO_FISCAL) VALUES (130, 13, 3)",
            "INSERT INTO KAVRO_MAT.OBSERVACAO_IMPOSTO (ID_OBSERVACAO_IMPOSTO, SEQUENCIAL_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO,"
            " CODIGO_TIPO_TRIBUTACAO, CODIGO_EMPRESA, ALIQUOTA) VALUES (1, 1101, 3, 1, NULL, 1.65)",
            "INSERT INTO KAVRO_MAT.OBSERVACAO_IMPOSTO (ID_OBSERVACAO_IMPOSTO, SEQUENCIAL_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO,"
            " CODIGO_TIPO_TRIBUTACAO, CODIGO_EMPRESA, ALIQUOTA) VALUES (2, 1101, 4, 1, 2, 7.6)",
            "INSERT INTO KAVRO_FIS.EMPRESA_BENEFICIO_ICMS (ID_EMPRESA_BENEFICIO_ICMS, CODIGO_EMPRESA, CODIGO_SITUACAO_TRIBUTARIA,"
            " CODIGO_BENEFICIO) VALUES (1, 1, '040', 'B1')",
            "INSERT INTO KAVRO_MAT.CATEGORIA_AJUSTES_EFD (ID_CATEGORIA_AJUSTES_EFD, SEQUENCIAL_CATEGORIA_ENTRADA, UF, FINALIDADE,"
            " CODIGO_AJUSTE) VALUES (1, 3, 'SP', 'OU', 'OUTRO')",
            "INSERT INTO KAVRO_MAT.CATEGORIA_AJUSTES_EFD (ID_CATEGORIA_AJUSTES_EFD, SEQUENCIAL_CATEGORIA_ENTRADA, UF, FINALIDADE,"
            " CODIGO_AJUSTE) VALUES (2, 3, 'SP', 'ID', 'SP990001')",
        };
        // The literals hold accented names, so they are converted explicitly as UTF-8 before they
        // reach the database.
        for (const char* l : linhas)
            exec(QString::fromUtf8(l));
    }
};

// The result is a fraction, not a percentage: 1.65 becomes 0.0165. A presumed credit then scales
// it, so material 10 with 60 gives 1.65 / 100 * 60 / 100 = 0.0099.
TEST_P(ImpostosAbasItemDb, ThePresumedCreditRate)
{
    // Material 12 separates the two classifications: its product's 35 gives 0.005775, while its
    // own 60 would give 0.0099. Material 13 has a product whose credit is Null, which falls
    // through to the material's 60 instead of counting as zero. Company 7 has no row at all and
    // still matches the observation whose company is Null.
    const struct {
        const char* caso;
        double material;
        double empresa;
        double cfop;
        int imposto;
        double esperado;
    } casos[] = {
        {"presumed credit 60, observation 1.65", 10, 1, 1101, 3, 0.0099},
        {"no presumed credit", 11, 1, 1101, 3, 0.0165},
        {"no observation", 10, 1, 1102, 3, 0},
        {"an observation without company serves every company", 11, 7, 1101, 3, 0.0165},
        {"an observation of another company does not", 11, 1, 1101, 4, 0},
        {"the company's observation", 11, 2, 1101, 4, 0.076},
        {"the product's classification before the material's", 12, 1, 1101, 3, 0.35 * 1.65 / 100},
        {"a product without credit: the material's", 13, 1, 1101, 3, 0.0099},
        {"an unknown material", 99, 1, 1101, 3, 0.0165},
    };
    // The tolerance absorbs the rounding of the divisions but is far smaller than the gap between
    // any two different expected rates. The case text identifies the row that failed.
    for (const auto& c : casos)
        EXPECT_NEAR(BuscaAliquotaPisCofins(db(), c.material, c.empresa, c.cfop, c.imposto), c.esperado, 1e-12) << c.caso;
}

TEST_P(ImpostosAbasItemDb, AFailingStatementRaisesInsteadOfAZeroRate)
{
    // Material 10 with an observation takes the path that needs both statements, so each is made
    // to fail in turn. The fired() check proves that the n-th statement was really reached;
    // otherwise an exception from elsewhere could pass for the injected one.
    for (int n = 1; n <= 2; ++n) {
        db::ScopedStatementFault falha(db(), n);
        EXPECT_ANY_THROW(BuscaAliquotaPisCofins(db(), 10, 1, 1101, 3)) << "statement " << n;
        EXPECT_TRUE(falha.fired());
    }
}

TEST_P(ImpostosAbasItemDb, TheSituationsDefaultsByTheCompanysRegime)
{
    // The result is optional, so it is asserted before it is dereferenced. A failed assertion ends
    // the test there instead of reading an empty value.
    const auto naoCumulativa = situacaoPisCofinsEntrada(db(), QStringLiteral("50"), 1);
    ASSERT_TRUE(naoCumulativa);
    EXPECT_DOUBLE_EQ(naoCumulativa->aliquotaPis, 1.65);
    EXPECT_DOUBLE_EQ(naoCumulativa->aliquotaCofins, 7.6);
    EXPECT_TRUE(naoCumulativa->creditaCusto());
    EXPECT_EQ(naoCumulativa->possuiExcecaoBase, 1);
    EXPECT_EQ(naoCumulativa->deduzIcmsPis, 1);
    EXPECT_EQ(naoCumulativa->deduzFecpCofins, 0) << "Null as 0";
    const auto cumulativa = situacaoPisCofinsEntrada(db(), QStringLiteral("50"), 2);
    ASSERT_TRUE(cumulativa);
    EXPECT_DOUBLE_EQ(cumulativa->aliquotaPis, 0.65);
    EXPECT_DOUBLE_EQ(cumulativa->aliquotaCofins, 3);
    // A company row with a Null regime still gets an answer, with the same 1.65 as company 1. This
    // differs from company 9 below, which has no row and gets no result.
    const auto semRegime = situacaoPisCofinsEntrada(db(), QStringLiteral("50"), 3);
    ASSERT_TRUE(semRegime);
    EXPECT_DOUBLE_EQ(semRegime->aliquotaPis, 1.65) << "Null is the non-cumulative regime";
    // An unknown situation code yields an empty result, so a caller can tell it from a situation
    // whose rates are zero.
    EXPECT_FALSE(situacaoPisCofinsEntrada(db(), QStringLiteral("99"), 1));
    EXPECT_FALSE(situacaoPisCofinsEntrada(db(), QStringLiteral("50"), 9)) << "no company row";
}

TEST_P(ImpostosAbasItemDb, TheExonerationsReads)
{
    FonteDesoneracaoIcmsBanco f(db());
    // The benefit row pairs company 1 with situation 040. The next two checks change one half of
    // that pair at a time, so a match on company or situation alone would fail.
    EXPECT_TRUE(f.possuiBeneficioIcms(QStringLiteral("040"), 1));
    EXPECT_FALSE(f.possuiBeneficioIcms(QStringLiteral("040"), 2));
    EXPECT_FALSE(f.possuiBeneficioIcms(QStringLiteral("000"), 1));
    EXPECT_EQ(f.codigoAjusteDesoneracao(QStringLiteral("SP"), 3), QStringLiteral("SP990001")) << "only the 'ID' purpose";
    // A state with no adjustment row gives an empty string and does not raise.
    EXPECT_EQ(f.codigoAjusteDesoneracao(QStringLiteral("MG"), 3), QString());
    EXPECT_EQ(f.exigeBeneficioFiscalIcms(1), 1);
    EXPECT_EQ(f.exigeBeneficioFiscalIcms(3), 0) << "Null";
    EXPECT_EQ(f.exigeBeneficioFiscalIcms(9), 0) << "no row";
}

// This test needs no database: it checks the table that maps an edit's name to its release boxes
// and the flags derived from it.
TEST(ImpostosAbasItem, TheRateAndBaseEditsBoxesAndAmounts)
{
    struct Caso {
        const char* edit;
        std::vector<const char*> caixas;
        bool ipi, pis, cofins, iss, valorUnitario;
    };
    // Rate edits touch their own tax, while either PIS/COFINS base edit recalculates both amounts.
    // Edt_BaseCalculoCofins lists just the COFINS box and still sets the PIS flag, so the flags
    // cannot be deduced from the box list.
    const Caso casos[] = {
        {"DBEdit5", {"chkLiberadoIPI"}, true, false, false, false, true},
        {"DBEdit47", {"chkLiberadoIPI"}, true, false, false, false, false},
        {"DBEdit52", {"chkLiberadoPIS", "chkLiberadoCOFINS"}, false, true, true, false, false},
        {"Edt_BaseCalculoCofins", {"chkLiberadoCOFINS"}, false, true, true, false, false},
        {"DBEdit53", {"chkLiberadoPIS"}, false, true, false, false, true},
        {"DBEdit54", {"chkLiberadoCOFINS"}, false, false, true, false, true},
        {"DBEdit58", {"chkLiberadoISS"}, false, false, false, true, false},
        {"DBEdit59", {"chkLiberadoISS"}, false, false, false, true, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.edit);
        // The lookup returns null for a name outside the table, as DBEdit4 shows at the end, so
        // the pointer is asserted before use.
        const SaidaValorImpostoItem* s = saidaValorImpostoItem(QString::fromLatin1(c.edit));
        ASSERT_NE(s, nullptr);
        std::vector<const char*> caixas;
        // The entry may hold null slots where an edit has fewer boxes than there is room for. They
        // are dropped here so that the comparison sees real names.
        for (const char* cx : s->caixas)
            if (cx)
                caixas.push_back(cx);
        // The sizes must agree before the loop below indexes both lists with the same counter.
        ASSERT_EQ(caixas.size(), c.caixas.size());
        for (size_t i = 0; i < caixas.size(); ++i)
            EXPECT_STREQ(caixas[i], c.caixas[i]);
        EXPECT_EQ(s->valorUnitario, c.valorUnitario);
        // every box unchecked: the amounts of the row; every box checked: none
        const FlagsVerificaSituacao livres = flagsSaidaValorImposto(*s, [](const char*) { return false; });
        EXPECT_EQ(livres.atualiza_valor_ipi, c.ipi);
        EXPECT_EQ(livres.atualiza_valor_pis, c.pis);
        EXPECT_EQ(livres.atualiza_valor_cofins, c.cofins);
        EXPECT_EQ(livres.atualiza_valor_iss, c.iss);
        // These edits ask for amounts and never for a base, since rebuilding the base would
        // overwrite what the user has just typed.
        EXPECT_FALSE(livres.atualiza_base_ipi || livres.atualiza_base_pis_cofins || livres.atualiza_base_iss || livres.atualiza_valor_imposto);
        // A checked box holds its amount back, so with each box answering true no amount flag may
        // survive.
        const FlagsVerificaSituacao presas = flagsSaidaValorImposto(*s, [](const char*) { return true; });
        EXPECT_FALSE(presas.atualiza_valor_ipi || presas.atualiza_valor_pis || presas.atualiza_valor_cofins || presas.atualiza_valor_iss);
    }
    EXPECT_EQ(saidaValorImpostoItem(QStringLiteral("DBEdit4")), nullptr);
}

KAVRO_DB_TEST_SUITE(ImpostosAbasItemDb);

} // namespace
} // namespace kavro::test
