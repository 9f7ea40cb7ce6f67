// A company that issues through the fiscal-document service while no service manager is installed:
// the factory refuses, naming the company, and makes no manager (neither the native one nor any
// other), whichever way it is reached.
#include "core/CoreDbTest.h"
#include "edoc/motor/IImplementsEdoc.h"
#include "edoc/gerenciador/fabrica/U_ControleTipoDocumento.h"
#include "edoc/gerenciador/nativo/U_eDoc_Nativo.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"

#include <QApplication>

using namespace kavro;
using kavro::test::CoreDbTest;

// Seeds company 2 with the messenger 'M' and one note, leaves the service maker empty, and expects
// both entry points of the factory to throw an Error with one exact text. Besides the database,
// the fixture changes registrations that outlive it, so TearDown undoes the factory's before the
// base class finishes. Around both attempts the test also watches for side effects: the global
// native form pointer and the count of top-level widgets.
class GerenciadorEdocSemServico : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so without this check the
        // inserts would still run.
        if (IsSkipped())
            return;
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (2, 'Filial Serviço', '11.222.333/0002-62', 'SP')");
        exec("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO) VALUES (2, 'M')");
        exec("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, EMITENTE, ESPECIE, SERIE, NUMERO_DOCUMENTO, "
             "SITUACAO, CHAVE_ACESSO) VALUES (7, 2, 0, 'NFE', '1', 900001, 'A', '35261211222333000262550010009000011000000017')");
        // The empty function is what makes the service count as not installed, while the general
        // factory is in place and can give the refusal.
        edoc::instalaFabricaGerenciadorServico({});
        edoc::instalaGerenciadoresEdoc();
    }
    void TearDown() override
    {
        edoc::instalaFabricaGerenciadorEdoc({});
        CoreDbTest::TearDown();
    }
};

TEST_P(GerenciadorEdocSemServico, TheFactoryRefusesNamingTheCompanyAndMakesNoManager)
{
    const QString esperado = QStringLiteral("Atenção! A empresa 2 emite seus documentos pelo Manager eDoc (mensageiro \"M\"), mas o"
                                            " gerenciador do Manager eDoc não está instalado. Nenhum documento foi aberto.");
    const std::function<edoc::GerenciadorEdoc()> caminhos[] = {
        [] { return edoc::criarGerenciadorEdocEmpresa(false, 2); },
        [] { return edoc::criarGerenciadorEdoc(false, 2); },   // as the workspace's "e-Doc" button asks
    };
    for (const auto& caminho : caminhos) {
        edoc::F_eDoc_Nativo = nullptr;
        // topLevelWidgets also counts hidden windows, so a form that was built but not shown would
        // raise the number.
        const int janelas = QApplication::topLevelWidgets().size();
        try {
            caminho();
            ADD_FAILURE() << "a manager was made";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), esperado);
        }
        EXPECT_EQ(edoc::F_eDoc_Nativo, nullptr) << "no native manager in its place";
        EXPECT_EQ(QApplication::topLevelWidgets().size(), janelas) << "no form was made";
    }
}

KAVRO_DB_TEST_SUITE(GerenciadorEdocSemServico);
