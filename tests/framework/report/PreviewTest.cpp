/*
 * Drives the preview form as a user would, with buttons, keys, typed page numbers and the zoom
 * list, and compares the viewer's page, scroll position and scale. The fixture gives the form a
 * producer that returns a fixed three-page document, then shows it; the focus reaching the page
 * field starts the production. From then on the page field must follow the viewer's page. Printing
 * goes through a scripted print dialog into a PDF file, so no printer is needed.
 */
#include "../FormTestSupport.h"
#include "PrintTestSupport.h"
#include "framework/widgets/NumEdit.h"
#include "framework/report/U_Preview.h"
#include "platform/report/Report.h"
#include "platform/ui/DialogService.h"

#include <QComboBox>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
namespace preview {

using namespace kavro;
using namespace kavro::framework;

// Three A4 pages of numbered lines.
report::Document tresPaginas()
{
    // 150 rows of 5 mm need 750 mm. Two A4 pages of 297 mm give 594 mm at the very most, so a
    // third page is needed. The report only borrows this local source, and the layout is finished
    // before the function returns.
    report::MemoryDataSource fonte({{QStringLiteral("LINHA"), report::FieldType::Integer}});
    for (int i = 1; i <= 150; ++i)
        fonte.addRow({i});
    report::Report r;
    r.title = QStringLiteral("Linhas");
    r.setDataSource(&fonte);
    r.addBand(report::BandKind::Detail, 5).addField({0, 0, 40, 5}, QStringLiteral("LINHA"));
    return r.layout();
}

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must be set before the form is shown, because showing it already asks for the document.
        // The counter tells the tests how often that happened.
        preview->setProducer([this] {
            ++producoes;
            return documento;
        });
        // Focus goes only to an active window, and both the production and the key tests depend on
        // it, so the set-up stops here if activation fails.
        ASSERT_TRUE(framework::test::showActive(*preview));
        // Handles the events still waiting from the show before a test looks at the form.
        QCoreApplication::processEvents();
        ASSERT_EQ(documento.pageCount(), 3);
    }

    QScrollBar* vertical() const { return preview->ppViewer1->verticalScrollBar(); }
    QScrollBar* horizontal() const { return preview->ppViewer1->horizontalScrollBar(); }
    int pagina() const { return preview->ppViewer1->AbsolutePageNo(); }

    // Declared first, so the script is in place before the form is made and is still there when
    // the form is destroyed.
    ui::ScopedScriptedDialogs dialogos;
    report::Document documento = tresPaginas();
    int producoes = 0;
    // Declared last, so it is destroyed first: its producer uses the document and the counter of
    // this fixture.
    FormPtr<TF_Preview> preview{makeForm<TF_Preview>()};
};

TEST_F(PreviewTest, ShowingProducesTheReportOnceWhenThePageFieldGetsTheFocus)
{
    EXPECT_TRUE(preview->NumEdit1->hasFocus());
    EXPECT_TRUE(preview->executed());
    EXPECT_EQ(producoes, 1);
    EXPECT_EQ(pagina(), 1);
    EXPECT_EQ(preview->NumEdit1->Value(), 1);
    EXPECT_EQ(preview->L_Status->text(), QStringLiteral("Página 1 de 3"));
    EXPECT_EQ(preview->AdrockComboBox1->currentText(), QStringLiteral("Largura da Página"));
    EXPECT_FALSE(preview->ppViewer1->pageImage().isNull());
    // Saves a picture of the form only when the environment variable names a folder; the result of
    // the test does not depend on it.
    if (const QString pasta = qEnvironmentVariable("KAVRO_TEST_OUTPUT_DIR"); !pasta.isEmpty())
        preview->grab().save(QDir(pasta).filePath(QStringLiteral("preview.png")));

    // leaving and entering the field again does not produce it again
    preview->AdrockComboBox1->setFocus();
    preview->NumEdit1->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(producoes, 1);

    // a new show produces it again, and the zoom list shows its first item without applying it
    preview->AdrockComboBox1->setCurrentText(QStringLiteral("50%"));
    // The scale at 50% is taken before hiding. After the new show the list stands on its first
    // item, yet the viewer must still have this scale.
    const double meio = preview->ppViewer1->pixelsPerMm();
    preview->hide();
    ASSERT_TRUE(framework::test::showActive(*preview));
    QCoreApplication::processEvents();
    EXPECT_EQ(producoes, 2);
    EXPECT_EQ(preview->AdrockComboBox1->currentIndex(), 0);
    EXPECT_DOUBLE_EQ(preview->ppViewer1->pixelsPerMm(), meio);
}

TEST_F(PreviewTest, NavigationButtonsMoveThroughThePagesAndTheFieldFollows)
{
    // Pointers to members let the table name the buttons. The steps also press past both ends: a
    // third SpeedButton5 stays on page 3, and SpeedButton4 on page 1 stays there.
    const struct {
        QToolButton* TF_Preview::*botao;
        int pagina;
    } passos[] = {
        {&TF_Preview::SpeedButton5, 2}, {&TF_Preview::SpeedButton5, 3}, {&TF_Preview::SpeedButton5, 3},
        {&TF_Preview::SpeedButton4, 2}, {&TF_Preview::SpeedButton3, 1}, {&TF_Preview::SpeedButton4, 1},
        {&TF_Preview::SpeedButton6, 3},
    };
    for (const auto& p : passos) {
        ((*preview).*p.botao)->click();
        EXPECT_EQ(pagina(), p.pagina);
        EXPECT_EQ(preview->NumEdit1->Value(), p.pagina);
    }
    EXPECT_EQ(preview->L_Status->text(), QStringLiteral("Página 3 de 3"));
}

TEST_F(PreviewTest, KeysOfThePageFieldScrollAndTurnPages)
{
    // With ten steps or less the expected positions would be cut off at the ends of the bar, and a
    // wrong step could pass unnoticed.
    ASSERT_GT(vertical()->maximum(), 10 * vertical()->singleStep()) << "the page must be taller than the view";
    enum Posicao { Topo, Fundo, TopoMais10, FundoMenos10, TopoMais1, FundoMenos1 };
    const int passo = vertical()->singleStep();
    // Works out the position when it is asked for, since the maximum belongs to the scroll bar's
    // current state and is no constant.
    auto valor = [&](Posicao p) {
        switch (p) {
        case Topo: return 0;
        case Fundo: return vertical()->maximum();
        case TopoMais10: return 10 * passo;
        case FundoMenos10: return vertical()->maximum() - 10 * passo;
        case TopoMais1: return passo;
        case FundoMenos1: return vertical()->maximum() - passo;
        }
        // Each listed position returns above; this only gives the lambda a value on its last path.
        return -1;
    };
    // A page key at the edge goes to the opposite end even when there is no page to turn to:
    // PageDown at the bottom of page 3 stays on 3 and jumps to the top, and PageUp at the top of
    // page 1 jumps to the bottom.
    const struct {
        const char* nome;
        int pagina;
        Posicao posicao;
        Qt::Key tecla;
        Qt::KeyboardModifiers mods;
        int paginaEsperada;
        Posicao esperada;
    } casos[] = {
        {"PageDown at the bottom of the last page", 3, Fundo, Qt::Key_PageDown, {}, 3, Topo},
        {"PageDown inside the page", 1, Topo, Qt::Key_PageDown, {}, 1, TopoMais10},
        {"PageDown at the bottom turns the page", 1, Fundo, Qt::Key_PageDown, {}, 2, Topo},
        {"PageUp at the top shows the previous page from its bottom", 2, Topo, Qt::Key_PageUp, {}, 1, Fundo},
        {"PageUp inside the page", 2, Fundo, Qt::Key_PageUp, {}, 2, FundoMenos10},
        {"PageUp at the top of the first page", 1, Topo, Qt::Key_PageUp, {}, 1, Fundo},
        {"Ctrl+End", 1, Topo, Qt::Key_End, Qt::ControlModifier, 3, Topo},
        {"Ctrl+Shift+End is no page key", 1, Topo, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier, 1, Fundo},
        {"End", 2, Topo, Qt::Key_End, {}, 2, Fundo},
        {"Ctrl+Home", 3, Fundo, Qt::Key_Home, Qt::ControlModifier, 1, Topo},
        {"Home", 2, Fundo, Qt::Key_Home, {}, 2, Topo},
        {"Down", 2, Topo, Qt::Key_Down, {}, 2, TopoMais1},
        {"Up", 2, Fundo, Qt::Key_Up, {}, 2, FundoMenos1},
    };
    for (const auto& c : casos) {
        // Page first, scroll position second, so that a change of page can't disturb the starting
        // position of the case.
        preview->ppViewer1->GotoPage(c.pagina);
        vertical()->setValue(valor(c.posicao));
        // The key is sent to the page field, not to the viewer, as the field keeps the focus while
        // the user reads.
        QTest::keyClick(preview->NumEdit1, c.tecla, c.mods);
        EXPECT_EQ(pagina(), c.paginaEsperada) << c.nome;
        EXPECT_EQ(vertical()->value(), valor(c.esperada)) << c.nome;
        EXPECT_EQ(preview->NumEdit1->Value(), pagina()) << c.nome;
    }

    // Left and Right move one step sideways once the page is wider than the view
    preview->resize(800, 600);
    QCoreApplication::processEvents();
    preview->AdrockComboBox1->setCurrentText(QStringLiteral("150%"));
    // The page must be wide enough for two steps to the right without reaching the end. Two right
    // and one left then leave exactly one step.
    ASSERT_GT(horizontal()->maximum(), 2 * horizontal()->singleStep());
    horizontal()->setValue(0);
    QTest::keyClick(preview->NumEdit1, Qt::Key_Right);
    QTest::keyClick(preview->NumEdit1, Qt::Key_Right);
    QTest::keyClick(preview->NumEdit1, Qt::Key_Left);
    EXPECT_EQ(horizontal()->value(), horizontal()->singleStep());
}

TEST_F(PreviewTest, TypedPageAndEnterShowThatPageAndTheFieldShowsTheViewersPage)
{
    const struct {
        const char* digitado;
        // Numbers outside the document go to the nearest page: 99 shows page 3 and 0 shows page 1,
        // and the field is corrected to match.
        int pagina;
    } casos[] = {{"2", 2}, {"3", 3}, {"1", 1}, {"99", 3}, {"0", 1}};
    for (const auto& c : casos) {
        // Selects the old number so that the typed digits replace it; otherwise "2" would be added
        // to what is there.
        preview->NumEdit1->selectAll();
        QTest::keyClicks(preview->NumEdit1, QString::fromLatin1(c.digitado));
        QTest::keyClick(preview->NumEdit1, Qt::Key_Return);
        EXPECT_EQ(pagina(), c.pagina) << c.digitado;
        EXPECT_EQ(preview->NumEdit1->Value(), c.pagina) << c.digitado;
    }
}

TEST_F(PreviewTest, ZoomListSetsTheViewersZoomAndGivesTheFocusBack)
{
    // Starts from the first item, because a combo box reports only a change and picking the
    // current text again would do nothing. The focus is put on the list first, so finding it in
    // the page field afterwards proves that it was given back.
    auto escala = [&](const char* escolha) {
        preview->AdrockComboBox1->setFocus();
        preview->AdrockComboBox1->setCurrentIndex(0);
        preview->AdrockComboBox1->setCurrentText(QString::fromUtf8(escolha));
        EXPECT_TRUE(preview->NumEdit1->hasFocus()) << escolha;
        return preview->ppViewer1->pixelsPerMm();
    };
    const double normal = escala("Tamanho Normal");
    EXPECT_DOUBLE_EQ(escala("100%"), normal);
    EXPECT_DOUBLE_EQ(escala("50%"), normal / 2);
    EXPECT_DOUBLE_EQ(escala("10%"), normal / 10);
    EXPECT_DOUBLE_EQ(escala("150%"), normal * 1.5);
    const int largura = preview->ppViewer1->viewport()->width();
    const double larguraPagina = escala("Largura da Página");
    // An A4 page is 210 mm wide and has dead space on both sides. The tolerance of 0.02 pixels per
    // mm is about 4 pixels over the full width.
    EXPECT_NEAR(larguraPagina, (largura - 2 * preview->ppViewer1->deadSpace()) / 210.0, 0.02);
    const double inteira = escala("Página Inteira");
    const int altura = preview->ppViewer1->viewport()->height();
    EXPECT_LE(inteira, larguraPagina);
    // The 297 mm of page height must fit between the dead space above and below; one pixel is
    // allowed for rounding.
    EXPECT_LE(297 * inteira, altura - 2 * preview->ppViewer1->deadSpace() + 1);
}

TEST_F(PreviewTest, PrintGoesThroughThePrintDialogAndMenuKeysWork)
{
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("impresso.pdf"));
    // Answers one print dialog, found by its object name. Changing the dialog's own printer sends
    // the pages to the file.
    dialogos.answerDialog(QStringLiteral("ppPrintDialog"), [&](QDialog& d) {
        auto& dialogo = dynamic_cast<QPrintDialog&>(d);
        dialogo.printer()->setOutputFormat(QPrinter::PdfFormat);
        dialogo.printer()->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    preview->B_Imprime->click();
    ASSERT_EQ(dialogos.dialogsRun().size(), 1u);
    EXPECT_EQ(framework::test::paginasPdf(pdf), 3);

    // cancelled: nothing printed; Ctrl+P and a click on the status line print too
    QFile::remove(pdf);
    QTest::keyClick(preview->NumEdit1, Qt::Key_P, Qt::ControlModifier);
    QTest::mouseClick(preview->L_Status, Qt::LeftButton);
    EXPECT_EQ(dialogos.dialogsRun().size(), 3u);
    EXPECT_FALSE(QFileInfo::exists(pdf));

    // Ctrl+Z goes to the zoom list (not the field's undo), Ctrl+G back to the page field
    QTest::keyClick(preview->NumEdit1, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(preview->AdrockComboBox1->hasFocus());
    // Sent to the zoom list, which has the focus now, so the shortcut must work from there as well
    // as from the page field.
    QTest::keyClick(preview->AdrockComboBox1, Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(preview->NumEdit1->hasFocus());

    // Esc closes the form
    QTest::keyClick(preview->NumEdit1, Qt::Key_Escape);
    EXPECT_FALSE(preview->isVisible());
}

} // namespace preview
} // namespace
