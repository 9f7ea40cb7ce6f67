// An installation that has chosen no fiscal components: every way to the tax authority through them
// (the native manager, whose send, consultation, cancellation, events and e-mail all run on its
// components; the number-range voiding; the components of each kind) refuses with the one message
// that names the setting, before anything is written, on both backends.
#include "InstantaneoBanco.h"
#include "SimuladorEscolhido.h"
#include "core/CoreDbTest.h"
#include "edoc/rotas/componente/ComponentesFiscais.h"
#include "edoc/rotas/componente/InutilizacaoNFe.h"
#include "edoc/gerenciador/fabrica/U_ControleTipoDocumento.h"
#include "edoc/simulator/SimuladorSefaz.h"
#include "platform/core/Settings.h"
#include "platform/ui/DialogService.h"

#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

class SemComponentesFiscaisDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        if (IsSkipped())
            return;
        edoc::simulador::RegistroSefaz::global().limpa();
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (2, 'PLANTA DOIS', '11.222.333/0001-81', 'MT')");
        exec("INSERT INTO KAVRO.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('JOAO', 2)");
        // its own components, not the fiscal-document service
        exec("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO) VALUES (2, 'N')");
    }
};

TEST_P(SemComponentesFiscaisDb, EveryOperationRefusesWithTheMessageAndWritesNothing)
{
    ui::ScopedScriptedDialogs dialogs;
    const SemComponentesFiscais semComponentes;
    struct Operacao {
        const char* nome;
        std::function<void()> executa;
    };
    const Operacao operacoes[] = {
        {"the native manager", [] { edoc::criarGerenciadorEdocEmpresa(false, 2); }},
        {"the NF-e voiding",
         [] { edoc::InutilizarNFe(2, QStringLiteral("26"), QStringLiteral("11222333000181"), QStringLiteral("55"), QStringLiteral("1"),
                                  QStringLiteral("10"), QStringLiteral("12"), QStringLiteral("Numeracao pulada por falha no sistema")); }},
        {"NF-e components", [] { edoc::criarSpdNFe(2); }},
        {"CT-e components", [] { edoc::criarSpdCTe(2); }},
        {"MDF-e components", [] { edoc::criarSpdMDFe(2); }},
        {"NFC-e components", [] { edoc::criarSpdNFCe(2); }},
        {"the check before an operation", [] { edoc::exigeComponentesFiscais(); }},
    };
    for (const Operacao& o : operacoes) {
        SCOPED_TRACE(o.nome);
        esperaRecusaSemComponentes(db(), o.executa);
    }
    EXPECT_TRUE(edoc::mensagemSemComponentesFiscais().contains(QStringLiteral("edoc/componentes_fiscais")));
    EXPECT_TRUE(edoc::simulador::RegistroSefaz::global().envios().empty());
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(edoc::descricaoComponentesFiscais(), QStringLiteral("Não configurados (edoc/componentes_fiscais)"));
}

TEST_P(SemComponentesFiscaisDb, TheSimulatorChosenSaysItHasNoFiscalValue)
{
    escolheSimulador();
    EXPECT_EQ(edoc::componentesFiscaisConfigurados(), QStringLiteral("simulador"));
    EXPECT_EQ(edoc::descricaoComponentesFiscais(), QStringLiteral("Simulador — sem valor fiscal"));
    EXPECT_NO_THROW(edoc::exigeComponentesFiscais());
    EXPECT_TRUE(edoc::criarSpdNFe(2)->StatusDoServico().contains(QStringLiteral("<cStat>107</cStat>")));
}

KAVRO_DB_TEST_SUITE(SemComponentesFiscaisDb);

// A name the process has not registered is loaded from beside the library that asks for it: here the
// simulator's library under another name in the test's folder, reached through its entry point.
TEST(ComponentesFiscaisBiblioteca, ANameNotRegisteredIsLoadedFromBesideTheLibrary)
{
    const QString pasta = QCoreApplication::applicationDirPath();
    const QString copia = pasta + QStringLiteral("/libkavro_componentes_simteste.so");
    QFile::remove(copia);
    ASSERT_TRUE(QFile::link(QStringLiteral(KAVRO_BINARY_DIR "/bin/libkavro_componentes_simulador.so"), copia));
    setProcessSetting(QStringLiteral("edoc/componentes_fiscais"), QStringLiteral("simteste"));
    edoc::ParametrosFiscaisEmpresa p;
    p.CNPJ = QStringLiteral("44555666000199");
    p.UF = QStringLiteral("MT");
    std::unique_ptr<edoc::TspdNFe> nfe;
    EXPECT_NO_THROW(nfe = edoc::criarSpdNFe(p));
    ASSERT_TRUE(nfe);
    // the simulator's answer, not an operation the components lack
    EXPECT_TRUE(nfe->StatusDoServico().contains(QStringLiteral("<cStat>107</cStat>")));
    EXPECT_NO_THROW(edoc::criarSpdCTe(p));
    EXPECT_NO_THROW(edoc::criarSpdMDFe(p));
    EXPECT_NO_THROW(edoc::criarSpdNFCe(p));
    setProcessSetting(QStringLiteral("edoc/componentes_fiscais"), QVariant());
    QFile::remove(copia);
}

} // namespace
} // namespace kavro::test
