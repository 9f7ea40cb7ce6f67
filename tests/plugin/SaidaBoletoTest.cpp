// The printed slip's outputs as the library installs them: the preview through the dialog service.
#include "TestSupport.h"

#include "banking/print/gbSaidaBoleto.h"
#include "framework/report/U_Preview.h"
#include "plugin/Fabricas.h"
#include "platform/ui/DialogService.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace kavro;

// Generates one slip's PDF with the library's factories installed and a scripted preview dialog,
// then checks what the preview held while open and that the file is still on disk afterwards.
TEST(SlipOutputOfTheLibrary, PreviewOpensAtWholePageAndThePdfStays)
{
    plugin::instalaFabricas();
    ui::ScopedScriptedDialogs dialogos;
    // Neither start value can pass the checks below, so a preview that never runs the answer fails
    // them.
    int paginas = -1;
    framework::ReportViewer::ZoomSetting zoom = framework::ReportViewer::ZoomSetting::Percentage;
    // Registered before GerarPDF, because the answer reads the viewer while the dialog is being
    // run.
    dialogos.answerDialog<framework::TF_Preview>([&](framework::TF_Preview& preview) {
        paginas = preview.ppViewer1->pageCount();
        zoom = preview.ppViewer1->zoomSetting();
        return 0;
    });
    banking::TgbTitulo t;
    banking::testes::preencherTitulo(t, QStringLiteral("237"));
    QStringList mensagem;
    const QString pdf = banking::GerarPDF(t, QStringLiteral("V"), QStringLiteral("A"), mensagem);
    // Fatal on a mismatch, since front() below needs a non-empty list.
    ASSERT_EQ(dialogos.dialogsRun().size(), 1u);
    EXPECT_TRUE(dialogos.dialogsRun().front().answered);
    EXPECT_EQ(paginas, 1);
    EXPECT_EQ(zoom, framework::ReportViewer::ZoomSetting::WholePage);
    EXPECT_TRUE(QFile::exists(pdf));
    QFile::remove(pdf);
    banking::definirSaidaBoleto(nullptr);
}
