/*
 * Checks two print forms, first their protection against a second click while a report runs, then
 * the names, texts and shortcuts of their controls. The click test is typed and runs once for each
 * form, through a subclass that records its report actions and clicks the same button again from
 * inside them. That subclass also notes the focus and the busy state during the action, which the
 * test compares with the state after it.
 */
#include "../FormTestSupport.h"
#include "framework/forms/C_Print_Form.h"
#include "framework/forms/C_Print_Form5.h"
#include "platform/ui/EventGuard.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"

#include <QAction>
#include <QLineEdit>
#include <QPrintDialog>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
namespace printform {

using namespace kavro;
using namespace kavro::framework;

// A print dialog whose report actions count themselves, click their own button again while running
// (a second click arriving while the report is produced) and fail when told to.
template <typename Base>
class DialogoImpressao : public Base {
public:
    DialogoImpressao()
    {
        auto* layout = new QVBoxLayout(this->clientArea());
        // The layout makes the client area the parent of Periodo, so the field is deleted with the
        // form.
        layout->addWidget(Periodo = new QLineEdit);
    }
    void B_VisualizaClick(QObject* Sender) override
    {
        // The base handler runs first, so registra sees the focus and the busy state as the report
        // code of a derived form would.
        Base::B_VisualizaClick(Sender);
        registra(QStringLiteral("visualiza"), Sender);
    }
    void B_ImprimeClick(QObject* Sender) override
    {
        Base::B_ImprimeClick(Sender);
        registra(QStringLiteral("imprime"), Sender);
    }

    QLineEdit* Periodo;
    QStringList acoes;
    // This flag and the next start at the opposite of what the test expects, so the checks fail if
    // registra never runs.
    bool focoDuranteAcao = true;
    bool ocupadoDuranteAcao = false;
    bool falha = false;

private:
    void registra(const QString& acao, QObject* Sender)
    {
        // Recorded before the nested click and the throw, so a failing action still appears in
        // acoes.
        acoes << acao;
        focoDuranteAcao = Periodo->hasFocus();
        ocupadoDuranteAcao = this->botaoClicado();
        // Sender has to be the clicked QToolButton for this cast to hold. If the click were not
        // ignored, it would enter registra again and recurse without end.
        static_cast<QToolButton*>(Sender)->click();   // ignored: a report is running
        if (falha)
            throw Error(QStringLiteral("Período inválido."));
    }
};

template <typename T>
class PrintFormGuardTest : public ::testing::Test {};

using PrintForms = ::testing::Types<TF_Print_Form, TF_Print_Form5>;
TYPED_TEST_SUITE(PrintFormGuardTest, PrintForms);

TYPED_TEST(PrintFormGuardTest, SecondClickWhileAReportRunsIsIgnoredAndTheGuardResetsAfterFailures)
{
    ui::ScopedScriptedDialogs dialogos;
    FormPtr<DialogoImpressao<TypeParam>> form(makeForm<DialogoImpressao<TypeParam>>());
    // A field gets the keyboard focus only in an active window, so the focus checks below mean
    // nothing unless this holds.
    ASSERT_TRUE(framework::test::showActive(*form));
    EXPECT_TRUE(form->B_Imprime->isEnabled());
    EXPECT_TRUE(form->B_Visualiza->isEnabled());

    // click() by itself does not move the focus, so its loss during the action has to come from
    // the form.
    form->Periodo->setFocus();
    ASSERT_TRUE(form->Periodo->hasFocus());
    form->B_Imprime->click();
    // One entry for two clicks: the outer one ran the action and the nested one was dropped.
    EXPECT_EQ(form->acoes, QStringList{QStringLiteral("imprime")});
    EXPECT_FALSE(form->focoDuranteAcao) << "the field being typed finishes before the report";
    EXPECT_TRUE(form->ocupadoDuranteAcao);
    EXPECT_FALSE(form->botaoClicado());

    // a failing report shows its error once and leaves the buttons working
    form->falha = true;
    // The error thrown in registra must end as a message and not leave click(), otherwise the test
    // would stop here.
    form->B_Visualiza->click();
    form->falha = false;
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Período inválido.")});
    EXPECT_FALSE(form->botaoClicado());
    // This third entry shows that the failure released the guard; had it stayed busy, the click
    // would have been dropped.
    form->B_Imprime->click();
    EXPECT_EQ(form->acoes, (QStringList{"imprime", "visualiza", "imprime"}));
}

TEST(PrintForm, ControlsCarryTheirNamesAndTexts)
{
    FormPtr<TF_Print_Form> primeira(makeForm<TF_Print_Form>());
    FormPtr<TF_Print_Form5> segunda(makeForm<TF_Print_Form5>());
    struct Caso {
        QWidget* form;
        const char* nome;
        const char* texto;
        const char* dica;
        bool visivel;
    };
    // B_Exportar and B_Envia exist in the second form but start hidden, so they are looked up and
    // compared like the others, with false in the last column.
    const Caso casos[] = {
        {primeira.get(), "B_Visualiza", "&Visualiza", "Exibe o relatório no vídeo", true},
        {primeira.get(), "B_Imprime", "&Imprime", "Imprime o relatório", true},
        {primeira.get(), "B_Sair", "&Sair", "Fecha a tela", true},
        {segunda.get(), "B_Visualiza", "&Visualiza", "Exibir o relatório em vídeo", true},
        {segunda.get(), "B_Imprime", "&Imprime", "Imprimir o relatório", true},
        {segunda.get(), "B_Exportar", "E&xportar", "Exportar", false},
        {segunda.get(), "B_Envia", "&Envia", "Enviar E-mail", false},
        {segunda.get(), "B_Sair", "&Sair", "Fechar a janela", true},
    };
    for (const Caso& c : casos) {
        auto* b = c.form->findChild<QToolButton*>(QString::fromLatin1(c.nome));
        ASSERT_NE(b, nullptr) << c.nome;
        EXPECT_EQ(b->text(), QString::fromUtf8(c.texto));
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(c.dica));
        // The forms are never shown here, so isVisible() would be false for every button;
        // isHidden() tells just whether the button itself was hidden.
        EXPECT_EQ(!b->isHidden(), c.visivel) << c.nome;
    }
    EXPECT_EQ(primeira->windowTitle(), QStringLiteral("Relatorio"));
    EXPECT_EQ(segunda->windowTitle(), QStringLiteral("Relatorio"));
    EXPECT_EQ(primeira->Visualiza1->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
    EXPECT_EQ(primeira->Imprime1->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    EXPECT_EQ(primeira->Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_EQ(primeira->PrintDialog1()->objectName(), QStringLiteral("PrintDialog1"));
}

} // namespace printform
} // namespace
