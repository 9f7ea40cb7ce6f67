// The import forms' fake: its scripted failure is raised while the batch import runs, with no dialog,
// and shown otherwise.
#include "FakeFormularios.h"
#include "framework/widgets/FormFactory.h"
#include "inbound/nota/ImportacaoLoteCte.h"
#include "platform/core/Exceptions.h"
#include "xmlimport/IImportacaoXml.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::xmlimport;

// The message of the error a call raises: "" when it raises nothing, "<abort>" for the silent abort.
template <class F>
QString erroLevantado(F&& f)
{
    try {
        f();
    } catch (const Abort&) {
        return QStringLiteral("<abort>");
    } catch (const Error& e) {
        return e.message();
    }
    return {};
}

TEST(ImportacaoXmlFake, ScriptedFailureIsRaisedWhileTheBatchImportRunsWithNoDialog)
{
    ui::ScopedScriptedDialogs dialogos;
    FakesFormularios fakes;
    fakes.importacaoV3.configura = [](FakeImportacaoV3& f) {
        f.cnpjEmitente = QStringLiteral("99888777000166");
        f.erroGravacao = QStringLiteral("Multi CTe importado com inconsistências.");
    };
    auto f = framework::FormFactory<INota_Entrada_DE_PARA_Produtos_V3_Novo>::create();
    inbound::vImportacaoMultiCTe = true;
    f->ExecutaWS(QStringLiteral("CTE"));
    EXPECT_EQ(f->CNPJEmitente, QStringLiteral("99888777000166"));
    EXPECT_EQ(erroLevantado([&] { f->B_GravaClick(nullptr); }), QStringLiteral("Multi CTe importado com inconsistências."));
    EXPECT_TRUE(dialogos.shown().empty());
    EXPECT_TRUE(dialogos.dialogsRun().empty());

    inbound::vImportacaoMultiCTe = false;
    EXPECT_THROW(f->B_GravaClick(nullptr), Abort);
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Multi CTe importado com inconsistências.")});
    EXPECT_EQ(fakes.registro->chamadas,
              (QStringList{"TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo.ExecutaWS(CTE)", "TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo.B_GravaClick",
                           "TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo.B_GravaClick"}));
}

} // namespace
} // namespace kavro::test
