// The fiscal-document managers after the composition root's fill: a company whose MENSAGEIRO is
// exactly "M" gets the service manager TF_eDoc, a new one per call; another the native manager.
#include "TestDatabase.h"

#include "edoc/rotas/componente/ComponentesFiscais.h"
#include "edoc/motor/IImplementsEdoc.h"
#include "edoc/gerenciador/fabrica/U_ControleTipoDocumento.h"
#include "edoc/gerenciador/servico/U_eDoc.h"
#include "edoc/gerenciador/nativo/U_eDoc_Nativo.h"
#include "edoc/simulator/SimuladorSefaz.h"
#include "plugin/Fabricas.h"
#include "platform/db/Database.h"
#include "SimuladorEscolhido.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace kavro;
using kavro::test::DbTest;

namespace {

// Checks which fiscal-document manager a company gets once the plugin's factories are installed.
// The fixture publishes the test connection under the alias "Data_Base" and takes it away again.
// The test stores two companies with different MENSAGEIRO values, installs the factories and the
// simulator, and only then asks for managers, telling them apart by dynamic_cast.
class GerenciadorEdocPlugin : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be tested for
        // here before db() is used.
        if (IsSkipped())
            return;
        db::Database::setAlias(QStringLiteral("Data_Base"), db());
    }
    void TearDown() override
    {
        // Deferred deletions run first, while the alias and the connection still exist for any
        // destructor that uses them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        edoc::instalaFabricaGerenciadorServico({});
        db::Database::removeAlias(QStringLiteral("Data_Base"));
        DbTest::TearDown();
    }
};

TEST_P(GerenciadorEdocPlugin, MensageiroMGivesTheServiceManagerAndAnotherTheNativeOne)
{
    exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (1, 'Serviço', '1', 'SP')");
    exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (2, 'Nativa', '2', 'SP')");
    exec("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO) VALUES (1, 'M')");
    exec("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO) VALUES (2, 'N')");
    plugin::instalaFabricas();
    // the native manager's components: the tax-authority simulator, as the load stage registers it
    test::escolheSimulador();
    edoc::GerenciadorEdoc a = edoc::criarGerenciadorEdoc(false, 1);
    edoc::GerenciadorEdoc b = edoc::criarGerenciadorEdoc(false, 1);
    auto* servicoA = dynamic_cast<edoc::GerenciadorEdocServico*>(a.get());
    auto* servicoB = dynamic_cast<edoc::GerenciadorEdocServico*>(b.get());
    ASSERT_TRUE(servicoA && servicoB);
    // Both handles are still held here, so different addresses mean two forms and not one address
    // used again.
    EXPECT_NE(servicoA->form(), servicoB->form()) << "a new form per use";
    EXPECT_EQ(edoc::F_eDoc, servicoB->form());
    edoc::GerenciadorEdoc nativa = edoc::criarGerenciadorEdoc(false, 2);
    EXPECT_NE(dynamic_cast<edoc::GerenciadorEdocNativo*>(nativa.get()), nullptr);
}

KAVRO_DB_TEST_SUITE(GerenciadorEdocPlugin);

} // namespace
