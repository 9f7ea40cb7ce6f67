// "Cadastrar Bancos" of the payment-modality form after the composition root's fill: the real bank
// register opens modally once, through banking/register/ICadastroBancos.h, and is freed.
#include "TestDatabase.h"

#include "banking/register/ICadastroBancos.h"
#include "banking/register/U_Banco.h"
#include "framework/widgets/FormFactory.h"
#include "payables/ITitulosPagar.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "plugin/Fabricas.h"
#include "platform/db/Database.h"
#include "platform/ui/DialogService.h"

#include <gtest/gtest.h>

using namespace kavro;
using kavro::test::DbTest;

namespace {

// One database test walks from the payables list through its detail to the modality form, presses
// the button that registers banks and lets a scripted handler act as the user. SetUp publishes the
// test's connection under the alias Data_Base, and TearDown withdraws it. The factories are
// installed before the list is created, since the forms come from them. The global form pointers
// serve as evidence of lifetime: set while a form is open, null once it is gone.
class CadastroBancosPlugin : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it is checked again here
        // before the connection is used.
        if (IsSkipped())
            return;
        db::Database::setAlias(QStringLiteral("Data_Base"), db());
    }
    void TearDown() override
    {
        banking::cadastro::instalaCadastroBancos(nullptr);
        db::Database::removeAlias(QStringLiteral("Data_Base"));
        DbTest::TearDown();
    }
};

TEST_P(CadastroBancosPlugin, TheModalityFormOpensTheRealRegisterOnceAndFreesIt)
{
    exec("INSERT INTO KAVRO_FIN.BANCO (CODIGO_BANCO, NOME, LEIAUTE_PAGFOR) VALUES (237, 'Bradesco', 'CNAB 240')");
    plugin::instalaFabricas();
    payables::registraTitulosPagar();
    ui::ScopedScriptedDialogs dialogos;
    // Stays -1 if the handler never runs or the register has no MainTable, which keeps both apart
    // from an empty table's 0.
    int bancos = -1;
    dialogos.answerDialog<banking::cadastro::TF_Banco>([&](banking::cadastro::TF_Banco& f) {
        EXPECT_EQ(banking::cadastro::F_Banco, &f);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Banco"));
        bancos = f.MainTable ? f.MainTable->recordCount() : -1;
        return 0;
    });
    auto titulos = framework::FormFactory<payables::ITitulo_Pagar>::create();
    auto* lista = dynamic_cast<payables::TF_Titulo_Pagar*>(titulos.get());
    ASSERT_NE(lista, nullptr);
    payables::TF_Titulo_Pagar_Detalhe_Modalidade* modalidade = lista->detalhe().modalidade();
    ASSERT_NE(modalidade, nullptr);
    EXPECT_EQ(payables::F_Titulo_Pagar_Detalhe_Modalidade, modalidade);
    modalidade->cadBancoClick(nullptr);
    ASSERT_EQ(dialogos.dialogsRun().size(), 1u);
    EXPECT_TRUE(dialogos.dialogsRun().front().answered);
    EXPECT_EQ(bancos, 1);
    EXPECT_EQ(banking::cadastro::F_Banco, nullptr);
    // The modality form was reached through the list and is not deleted here; releasing the list
    // must take it along.
    titulos.reset();
    EXPECT_EQ(payables::F_Titulo_Pagar_Detalhe_Modalidade, nullptr);
}

KAVRO_DB_TEST_SUITE(CadastroBancosPlugin);

} // namespace
