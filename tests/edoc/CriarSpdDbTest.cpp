// Components configured for a company from its fiscal parameters.
#include "ScopedSettings.h"
#include "core/CoreDbTest.h"
#include "edoc/ComponentesFiscais.h"
#include "edoc/simulator/SimuladorSefaz.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class CriarSpdDb : public CoreDbTest {};

TEST_P(CriarSpdDb, EachComponentTakesItsCompanysCnpjStateAndTemplates)
{
    ScopedSettings settings;
    edoc::simulador::registraSimulador();
    edoc::instalaComponentesFiscais();
    // The CGC is stored with punctuation, while parameters and components are expected to carry
    // digits only: 44.555.666/0001-99 becomes 44555666000199.
    exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (1, 'Matriz', '44.555.666/0001-99', 'MT')");
    exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (2, 'Filial', '44.555.666/0002-70', 'SP')");
    // This company gets no row in KAVRO_NFE.PARAMETROS, which is the case the last check needs.
    // Its CGC is filled in, so an empty CNPJ there cannot come from an empty column.
    exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (3, 'Sem parâmetros', '1', 'RS')");
    // Only MT has a time zone row, so the lookup further down succeeds only if the component
    // carries company 1's state.
    exec("INSERT INTO KAVRO_MAT.ESTADO (UF, FUSO_HORARIO) VALUES ('MT', '-04:00')");
    exec("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO, DIRETORIO_TEMPLATES, SENHA_CERTIFICADO) VALUES (1, 'N', '/modelos/', 's1')");
    exec("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO) VALUES (2, 'M')");

    const auto um = edoc::carregarParametrosEmpresa(1);
    EXPECT_EQ(um.CNPJ, QStringLiteral("44555666000199"));
    EXPECT_EQ(um.UF, QStringLiteral("MT"));
    EXPECT_EQ(um.mensageiro, QStringLiteral("N"));
    EXPECT_EQ(um.senhaCertificado, QStringLiteral("s1"));

    const auto nfe1 = edoc::criarSpdNFe(1);
    // A second component, of another kind and for another company, is created while the first is
    // alive; the checks on both show that neither takes over the other's values.
    const auto cte2 = edoc::criarSpdCTe(2);
    EXPECT_EQ(nfe1->GetCNPJ(), QStringLiteral("44555666000199"));
    EXPECT_EQ(nfe1->GetUF(), QStringLiteral("MT"));
    EXPECT_EQ(nfe1->DiretorioTemplates(), QStringLiteral("/modelos/"));
    EXPECT_EQ(cte2->GetCNPJ(), QStringLiteral("44555666000270"));
    EXPECT_EQ(cte2->GetUF(), QStringLiteral("SP"));
    EXPECT_EQ(edoc::buscarFusoHorario(nfe1->GetUF()), QStringLiteral("-04:00"));

    // A company without a parameters row gets a component without company values.
    EXPECT_TRUE(edoc::criarSpdNFe(3)->GetCNPJ().isEmpty());
}

KAVRO_DB_TEST_SUITE(CriarSpdDb);

} // namespace
} // namespace kavro::test
