#pragma once
// The native manager of company 1 over the simulator, made through the factory and not shown, for the
// database tests that drive its tabs and buttons: the components' folder of the test, the company of
// the cancellation tests (or the test's own rows), and the cancellation dialog answered through the
// dialog service.
#include "EdocTestSupport.h"
#include "GerenciadorNativoTeste.h"
#include "ScopedSettings.h"
#include "core/CoreDbTest.h"
#include "edoc/gerenciador/dialogos/U_eDocNFeCancelamento.h"
#include "edoc/gerenciador/nativo/U_eDoc_Nativo.h"
#include "edoc/simulator/SimuladorSefaz.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QToolButton>
#include <memory>

namespace kavro::test {

class GerenciadorNativoDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        if (IsSkipped())
            return;
        pasta_ = std::make_unique<PastaConfiguracaoFiscal>(settings);
        preparaGerenciadorNativoTeste(db());
        preparaDados();
        if (!abreGerenciador())
            return;
        g_ = gerenciadorNativo(1);
        ASSERT_TRUE(g_ && g_->form());
    }
    // The test's rows before the manager opens: by default the company of the cancellation tests.
    virtual void preparaDados() { parametrosCancelamentoTeste(db()); }
    // False where the test opens its managers itself.
    virtual bool abreGerenciador() const { return true; }
    void TearDown() override
    {
        g_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        registro().limpa();
        pasta_.reset();
        CoreDbTest::TearDown();
    }
    static edoc::simulador::RegistroSefaz& registro() { return edoc::simulador::RegistroSefaz::global(); }
    edoc::TF_eDoc_Nativo& form() { return *g_->form(); }

    // The cancellation dialog answered with a justification and "&OK", or with "&Sair".
    static void respondeDialogoCancelamento(ui::ScriptedDialogService& dialogs, const QString& justificativa, bool confirma)
    {
        dialogs.answerDialog<edoc::TF_eDocNFeCancelamento>([justificativa, confirma](edoc::TF_eDocNFeCancelamento& d) {
            d.MemoJustificativaCancelamento->setPlainText(justificativa);
            if (confirma)
                d.B_Sair->click();
            else
                d.SpeedButton3->click();
            return 0;
        });
    }

    ScopedSettings settings;
    std::unique_ptr<PastaConfiguracaoFiscal> pasta_;
    std::unique_ptr<edoc::GerenciadorEdocNativo> g_;
};

} // namespace kavro::test
