// The two small dialogs of the managers' print functions, headless through the scripted dialogs: the
// next-number confirmation as a table of typed texts, and the receipt print options.
#include "edoc/gerenciador/dialogos/U_eDocValidaNumeroNota.h"
#include "edoc/papeis/U_eDoc_Impressao_Comprovantes.h"
#include "framework/widgets/FramedForm.h"
#include "platform/core/ErrorHandler.h"
#include "platform/ui/DialogService.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using edoc::TF_eDoc_Impressao_Comprovantes;
using edoc::TF_eDocValidaNumeroNota;

// Drives the two dialogs by typing and clicking, then checks visibility, result, message boxes and
// errors. The number dialog gets its expected value through v_numero_nota before it is shown and
// closes with OK only if the typed text converts to that value. The receipt options dialog sets
// its result and vVisualiza back on each show, and its callers read them after it closes. Cancel
// paths run through ShowModal() with a scripted answer, the others on a form shown without a modal
// loop.
TEST(ValidaNumeroNota, OkClosesOnlyOnTheExpectedNumber)
{
    const struct {
        const char* digitado;
        // A double, as the comparison is numeric: "000123" equals 123, while "123" does not equal
        // 123.5, and the message then writes the value with a decimal comma.
        double esperado;
        bool aceito;
        const char* mensagem;   // the error box, "" none
        const char* erro;       // what reaches the application's error dialog, "" nothing
    } casos[] = {
        {"", 123, false, "É necessário informar o número da Nota!", ""},
        {"   ", 123, false, "É necessário informar o número da Nota!", ""},
        {"000123", 123, true, "", ""},
        {"123", 123, true, "", ""},
        {"124", 123, false,
         "O Número de Documento informado (124) não corresponde com a Sequencia correta de Numeração das Notas (123). "
         "Por favor, verifique!",
         ""},
        {"123", 123.5, false,
         "O Número de Documento informado (123) não corresponde com a Sequencia correta de Numeração das Notas (123,5). "
         "Por favor, verifique!",
         ""},
        {"12a", 123, false, "", "'12a' não é um valor de ponto flutuante válido"},
    };
    for (const auto& c : casos) {
        // Recorder, error list and form are new for each case, so the count of one message below
        // refers to this case alone.
        ui::ScopedScriptedDialogs dialogos;
        QStringList erros;
        // Text that is no number, such as "12a", raises a conversion error instead of a message
        // box; this handler catches it, and the form has to stay open all the same.
        ScopedApplicationErrorHandler captura([&](const std::exception& e) { erros << exceptionMessage(e); });
        auto f = framework::makeOwnedForm<TF_eDocValidaNumeroNota>();
        EXPECT_EQ(f->windowTitle(), "Formulário de Confirmação");
        f->v_numero_nota = c.esperado;
        f->show();
        f->Edit1->setText(QString::fromUtf8(c.digitado));
        f->SpeedButton2->click();
        EXPECT_EQ(!f->isVisible(), c.aceito) << c.digitado;
        EXPECT_EQ(f->result() == QDialog::Accepted, c.aceito) << c.digitado;
        if (*c.mensagem) {
            // ASSERT guards front() on an empty list; when it fails, the remaining cases do not
            // run either.
            ASSERT_EQ(dialogos.shown().size(), 1u) << c.digitado;
            EXPECT_EQ(dialogos.shown().front().text, QString::fromUtf8(c.mensagem));
            EXPECT_EQ(dialogos.shown().front().kind, ui::MessageKind::Error);
        } else {
            EXPECT_TRUE(dialogos.shown().empty()) << c.digitado;
        }
        EXPECT_EQ(erros, *c.erro ? QStringList{QString::fromUtf8(c.erro)} : QStringList{}) << c.digitado;
    }
}

TEST(ValidaNumeroNota, CancelEndsWithoutOk)
{
    ui::ScopedScriptedDialogs dialogos;
    dialogos.answerDialog<TF_eDocValidaNumeroNota>([](TF_eDocValidaNumeroNota& d) {
        // Types the number that OK would accept, so the rejected result can only come from the
        // cancel button.
        d.Edit1->setText(QStringLiteral("123"));
        d.SpeedButton1->click();
        return d.result();
    });
    auto f = framework::makeOwnedForm<TF_eDocValidaNumeroNota>();
    f->v_numero_nota = 123;
    EXPECT_EQ(f->ShowModal(), int(QDialog::Rejected));
}

TEST(ImpressaoComprovantes, EitherButtonNeedsAReceiptAndPreviewIsRemembered)
{
    ui::ScopedScriptedDialogs dialogos;
    auto f = framework::makeOwnedForm<TF_eDoc_Impressao_Comprovantes>();
    EXPECT_EQ(f->windowTitle(), "Impressão Comprovantes");
    EXPECT_EQ(f->B_Imprime->text(), "Im&prime");
    f->show();
    // Both papers are ticked by default, and the result is Rejected before any button is pressed,
    // so closing the window another way counts as cancel.
    EXPECT_TRUE(f->cbxComprovanteEntrega->isChecked());
    EXPECT_TRUE(f->cbxRelacaoCanhotos->isChecked());
    EXPECT_EQ(f->result(), int(QDialog::Rejected));
    EXPECT_FALSE(f->vVisualiza);

    f->cbxComprovanteEntrega->setChecked(false);
    f->cbxRelacaoCanhotos->setChecked(false);
    // With nothing ticked each button warns and leaves the dialog open, hence two warnings after
    // two clicks.
    for (QToolButton* b : {f->B_Imprime, f->B_Visualiza}) {
        b->click();
        EXPECT_TRUE(f->isVisible()) << b->text().toStdString();
    }
    ASSERT_EQ(dialogos.shown().size(), 2u);
    for (const ui::Message& m : dialogos.shown()) {
        EXPECT_EQ(m.text, "Não foi selecionado uma opção para impressão!");
        EXPECT_EQ(m.kind, ui::MessageKind::Warning);
    }

    // One ticked box is enough for the dialog to close.
    f->cbxRelacaoCanhotos->setChecked(true);
    f->B_Visualiza->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->result(), int(QDialog::Accepted));
    EXPECT_TRUE(f->vVisualiza);

    // shown again: preset to Cancel, then printing
    f->show();
    // The same form is reused, so showing it must clear the preview flag and the accepted result
    // of the last round; otherwise the print click below would still report a preview.
    EXPECT_FALSE(f->vVisualiza);
    EXPECT_EQ(f->result(), int(QDialog::Rejected));
    f->B_Imprime->click();
    EXPECT_EQ(f->result(), int(QDialog::Accepted));
    EXPECT_FALSE(f->vVisualiza);
}

TEST(ImpressaoComprovantes, ExitGivesCancel)
{
    ui::ScopedScriptedDialogs dialogos;
    dialogos.answerDialog<TF_eDoc_Impressao_Comprovantes>([](TF_eDoc_Impressao_Comprovantes& d) {
        d.B_Sair->click();
        return d.result();
    });
    auto f = framework::makeOwnedForm<TF_eDoc_Impressao_Comprovantes>();
    EXPECT_EQ(f->ShowModal(), int(QDialog::Rejected));
    EXPECT_TRUE(dialogos.shown().empty());
}

} // namespace
} // namespace kavro::test
