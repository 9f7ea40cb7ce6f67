// The single-invoice report and its dialog on both backends: the dialog's fields, the destination's
// checks and search, the report as PDF (boxes, masked columns, average costs, totals), an invoice
// without listed items, the cancelled print dialog and the preview.
#include "../framework/FormTestSupport.h"
#include "ImpressaoTestSupport.h"
#include "RelatoriosTestSupport.h"

#include "framework/search/C_PesquisaGlobal2.h"
#include "framework/widgets/NumEdit.h"
#include "framework/report/U_Preview.h"
#include "platform/report/Renderer.h"
#include "platform/ui/DialogService.h"
#include "printing/U_Rel_Nota_Entrada_Unica.h"
#include "printing/U_Relatorio_Nota_Entrada_Unica.h"

#include <QBuffer>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::printing;
using kavro::test::simplificado;
using kavro::test::textoPdf;

// The tests open the dialog or build the report directly, so no report factory is installed here.
// Dialogs are answered by script, and PDFs go to a temporary directory that belongs to one test.
class RelatorioNotaEntradaUnicaDb : public kavro::test::RelatoriosDbTest {
protected:
    void SetUp() override
    {
        RelatoriosDbTest::SetUp();
        if (IsSkipped())
            return;
        insereNotasEntrada();
    }

    // The form is shown as the active window because some tests check or set the keyboard focus.
    // Callers keep the invoice query in a local declared before the form, so the query is
    // destroyed after it.
    framework::FormPtr<TF_Rel_Nota_Entrada_Unica> abre(const db::Query& nota)
    {
        framework::FormPtr<TF_Rel_Nota_Entrada_Unica> form(framework::makeForm<TF_Rel_Nota_Entrada_Unica>(nota));
        EXPECT_TRUE(framework::test::showActive(*form));
        return form;
    }
    // The print dialog writes to `pdf` and is answered with `resultado`.
    void respondeImpressao(const QString& pdf, int resultado)
    {
        // The dialog is matched by its object name. Both values are captured by copy because the
        // lambda runs later, after this function has returned.
        dialogos.answerDialog(QStringLiteral("PrintDialog1"), [pdf, resultado](QDialog& d) {
            // A cast to a reference throws if the dialog is of another class, so a wrong match
            // cannot pass unnoticed.
            auto& dialogo = dynamic_cast<QPrintDialog&>(d);
            // The output is redirected to the PDF before the result is returned, for a rejected
            // dialog too. That lets the cancel test look for a file at a known path.
            dialogo.printer()->setOutputFormat(QPrinter::PdfFormat);
            dialogo.printer()->setOutputFileName(pdf);
            return resultado;
        });
    }

    ui::ScopedScriptedDialogs dialogos;
    QTemporaryDir pasta;
};

TEST_P(RelatorioNotaEntradaUnicaDb, TheDialogShowsTheInvoiceAndChecksTheTypedDestination)
{
    auto nota = notaEntrada(101);
    auto form = abre(*nota);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Nota de Entrada"));
    EXPECT_EQ(form->NotaEntradaID->text(), QStringLiteral("4711"));
    EXPECT_EQ(form->EmpresaOrigemID->text(), QStringLiteral("4"));
    EXPECT_EQ(form->EmpresaOrigemRazaoSocial->text(), QStringLiteral("FRIGORIFICO NORVESA FAMELO LTDA"));

    struct Caso {
        const char* digitado;
        bool existe;
        const char* razaoSocial;
    };
    // " 4 " shows that blanks around the number are ignored. The refused inputs are an unknown
    // number, a text that is no number and an empty field.
    const Caso casos[] = {
        {"5", true, "FRIGORIFICO NORVESA CALMIRA LTDA"},
        {" 4 ", true, "FRIGORIFICO NORVESA FAMELO LTDA"},
        {"99", false, ""},
        {"5A", false, ""},      // not a number: a company that does not exist, no conversion error
        {"", false, ""},
    };
    for (const Caso& c : casos) {
        // A name is planted before each case, so 99 and 5A pass only if the handler really clears
        // it and 5 only if it replaces it.
        form->EmpresaDestinoRazaoSocial->setText(QStringLiteral("anterior"));
        form->EmpresaDestinoID->setText(QString::fromLatin1(c.digitado));
        // The exit handler is called directly, so the check does not depend on moving the focus.
        form->EmpresaDestinoIDExit(form->EmpresaDestinoID);
        EXPECT_EQ(form->empresaDestinoOK(), c.existe) << c.digitado;
        // With nothing typed only the refusal is checked, not what becomes of the planted name.
        if (QByteArray(c.digitado).trimmed().isEmpty())
            continue;
        EXPECT_EQ(form->EmpresaDestinoRazaoSocial->text(), QString::fromLatin1(c.razaoSocial)) << c.digitado;
    }
    // The lookup query must be closed again after the last check. Leaving the field shows no
    // message, even for an unknown company; the buttons do that.
    EXPECT_FALSE(form->BuscaEmpresa.active());
    EXPECT_TRUE(dialogos.texts().isEmpty()) << dialogos.texts().join(" | ").toStdString();
}

TEST_P(RelatorioNotaEntradaUnicaDb, BothButtonsRefuseAMissingOrUnknownDestination)
{
    auto nota = notaEntrada(101);
    auto form = abre(*nota);
    struct Caso {
        const char* digitado;
        ui::MessageKind tipo;
        const char* mensagem;
    };
    // A blank field is an error with a fixed text. Anything else that is refused is a warning that
    // quotes what was typed, whether it is a number or not.
    const Caso casos[] = {
        {"  ", ui::MessageKind::Error, "A empresa destino deve ser informada!"},
        {"99", ui::MessageKind::Warning, "A empresa 99 não existe."},
        {"X1", ui::MessageKind::Warning, "A empresa X1 não existe."},
    };
    for (QToolButton* botao : {form->B_Visualiza, form->B_Imprime})
        for (const Caso& c : casos) {
            // Cleared in each round, so the count of one message below belongs to this click
            // alone.
            dialogos.clear();
            form->EmpresaDestinoID->setText(QString::fromLatin1(c.digitado));
            botao->click();
            // A fatal assertion, because front() on an empty list would be undefined.
            ASSERT_EQ(dialogos.shown().size(), 1u) << c.digitado;
            EXPECT_EQ(dialogos.shown().front().text, QString::fromUtf8(c.mensagem));
            EXPECT_EQ(dialogos.shown().front().kind, c.tipo);
            EXPECT_TRUE(dialogos.dialogsRun().empty()) << "neither preview nor print dialog";
            // After the message the user must be back in the field that has to be corrected.
            EXPECT_TRUE(form->EmpresaDestinoID->hasFocus());
        }
}

TEST_P(RelatorioNotaEntradaUnicaDb, PrintsTheInvoicesBoxesAndMaterialsWithTheirAverageCost)
{
    auto nota = notaEntrada(101);
    auto form = abre(*nota);
    const QString pdf = pasta.filePath(QStringLiteral("nota.pdf"));
    // The answer has to be in place before the click, which opens the print dialog. The
    // destination is also typed first, since the button refuses without one.
    respondeImpressao(pdf, QDialog::Accepted);
    form->EmpresaDestinoID->setText(QStringLiteral("5"));
    form->B_Imprime->click();
    EXPECT_TRUE(dialogos.texts().isEmpty()) << dialogos.texts().join(" | ").toStdString();
    // Stops here if no file was written, so that an unreadable PDF is not taken for an absent
    // pdftotext.
    ASSERT_TRUE(QFileInfo::exists(pdf));
    const QString texto = textoPdf(pdf);
    if (texto.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const QString linhas = simplificado(texto);
    // The average for material 1001 spans more than this invoice: 14,876.54 / 2,234.5 = 6.6577,
    // printed as 6,66. For 1002 it is 1,200 / 20 = 60. The codes are printed with leading zeros,
    // five digits for the material and three for the warehouse.
    for (const char* esperado : {"Nota de Entrada", "Número Empresa Origem Empresa Destino Entrada Emissão",
                                 "4711 4 5 07/03/2024 05/03/2024", "Total dos Itens Total da Nota",
                                 "12.345,60 1.234.567,89",
                                 "Item Material Almox. Qtde. Unid. Total C.Médio (R$)",
                                 // (9.876,54 + 5.000,00) / (1.234,5 + 1.000): company 4's entries of the material
                                 "01001 BOI GORDO 003 1.234,50 KG 9.876,54 6,66",
                                 "01002 SAL MINERAL 012 20,00 SC 1.200,00 60,00"})
        EXPECT_TRUE(linhas.contains(QString::fromUtf8(esperado))) << esperado << "\n" << linhas.toStdString();
    // the spaced heading: pdftotext may join its letters
    EXPECT_TRUE(QString(linhas).remove(u' ').contains(QStringLiteral("MATERIAIS"))) << linhas.toStdString();
    // items without a warehouse or a material are not listed
    EXPECT_FALSE(linhas.contains(QStringLiteral("VACINA")));
    EXPECT_EQ(kavro::test::paginasPdf(pdf), 1);
}

TEST_P(RelatorioNotaEntradaUnicaDb, TheReportsPageHidesTheLogo)
{
    auto nota = notaEntrada(101);
    // The report is built without its dialog, so the destination has to be set by hand before the
    // document is made.
    TF_Relatorio_Nota_Entrada_Unica relatorio(*nota);
    // Supplies an image on purpose: with a logo available, a page without one shows that the
    // report hides it and not that there was nothing to draw.
    relatorio.fonteLogotipo = [] { return std::optional<QImage>(QImage(40, 20, QImage::Format_RGB32)); };
    relatorio.setEmpresaDestino(QStringLiteral("5"));
    const report::Document documento = relatorio.documento();
    ASSERT_EQ(documento.pageCount(), 1);
    EXPECT_FALSE(relatorio.QRImage1->visible);
    QStringList textos;
    // Each drawing command is one of several kinds. No image may be among them, and the texts are
    // collected for the heading check below.
    for (const report::DrawCommand& c : documento.pages[0].commands) {
        EXPECT_FALSE(std::holds_alternative<report::ImageItem>(c));
        if (const auto* t = std::get_if<report::TextItem>(&c))
            textos << t->text;
    }
    // the heading as it is written, whatever pdftotext makes of its spacing
    EXPECT_TRUE(textos.contains(QStringLiteral("M A T E R I A I S"))) << textos.join(u'|').toStdString();
    // A4 upright, whereas the receipt is printed in landscape.
    EXPECT_EQ(documento.pages[0].sizeMm(), QSizeF(210, 297));
    // the page as an image, for a look beside the build's other outputs
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The picture is only stored; nothing is compared with it, so a change in its look does not
    // fail the test.
    report::renderPage(documento.pages[0], 100).save(&buffer, "PNG");
    kavro::test::guardaSaida(QStringLiteral("nota_entrada_unica.png"), png);
}

// The materials receipt prints VACINA AFTOSA for this same invoice, while this report leaves the
// item out. Boxes, totals and column headings must still appear above the empty list.
TEST_P(RelatorioNotaEntradaUnicaDb, AnInvoiceWithoutListedItemsPrintsItsBoxesAndAnEmptyList)
{
    auto nota = notaEntrada(102);
    auto form = abre(*nota);
    const QString pdf = pasta.filePath(QStringLiteral("vazia.pdf"));
    respondeImpressao(pdf, QDialog::Accepted);
    form->EmpresaDestinoID->setText(QStringLiteral("5"));
    form->B_Imprime->click();
    ASSERT_TRUE(QFileInfo::exists(pdf));
    const QString texto = textoPdf(pdf);
    if (texto.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const QString linhas = simplificado(texto);
    EXPECT_TRUE(linhas.contains(QStringLiteral("4712 4 5 07/03/2024 06/03/2024"))) << linhas.toStdString();
    EXPECT_TRUE(linhas.contains(QStringLiteral("450,00 450,00")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("Item Material Almox. Qtde. Unid. Total C.Médio (R$)")));
    EXPECT_FALSE(linhas.contains(QStringLiteral("VACINA")));
}

TEST_P(RelatorioNotaEntradaUnicaDb, ACancelledPrintDialogPrintsNothing)
{
    auto nota = notaEntrada(101);
    auto form = abre(*nota);
    const QString pdf = pasta.filePath(QStringLiteral("cancelado.pdf"));
    respondeImpressao(pdf, QDialog::Rejected);
    form->EmpresaDestinoID->setText(QStringLiteral("5"));
    form->B_Imprime->click();
    // Exactly one dialog shows that the destination was accepted and the print dialog was reached.
    // The absent file is therefore due to the cancel and not to an earlier refusal.
    EXPECT_EQ(dialogos.dialogsRun().size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_TRUE(dialogos.texts().isEmpty());
}

TEST_P(RelatorioNotaEntradaUnicaDb, VisualizaShowsTheReportInThePreview)
{
    auto nota = notaEntrada(101);
    auto form = abre(*nota);
    // Starts at -1, so an answer that did not run cannot be mistaken for an empty preview.
    int paginas = -1;
    dialogos.answerDialog<framework::TF_Preview>([&](framework::TF_Preview& preview) {
        // Pending events are handled before the count is read, while the preview is still open.
        preview.NumEdit1->setFocus();
        QApplication::processEvents();
        paginas = preview.ppViewer1->pageCount();
        return int(QDialog::Rejected);
    });
    // Company 4 is also the origin of this invoice; the same company as destination is accepted
    // without a message.
    form->EmpresaDestinoID->setText(QStringLiteral("4"));
    form->B_Visualiza->click();
    ASSERT_EQ(dialogos.dialogsRun().size(), 1u);
    EXPECT_EQ(paginas, 1);
    EXPECT_TRUE(dialogos.texts().isEmpty()) << dialogos.texts().join(" | ").toStdString();
}

TEST_P(RelatorioNotaEntradaUnicaDb, TheSearchButtonAndF3ChooseTheDestination)
{
    framework::FormPtr<framework::TF_PesquisaGlobal2> pesquisa(framework::makeForm<framework::TF_PesquisaGlobal2>());
    // The global pointer does not own the form. It is reset at the end of the test because the
    // local owner destroys the form there.
    framework::F_PesquisaGlobal2 = pesquisa.get();
    auto nota = notaEntrada(101);
    auto form = abre(*nota);
    dialogos.answerDialog<framework::TF_PesquisaGlobal2>([](framework::TF_PesquisaGlobal2& d) {
        EXPECT_EQ(d.ComboBox1->currentText(), QStringLiteral("Razão Social"));
        EXPECT_EQ(d.ComboBox2->currentText(), QStringLiteral("Contendo"));
        // Moves the query to company 5 before confirming. The button's click sets the dialog
        // result, which is then handed back as the answer.
        EXPECT_TRUE(d.Query.locate(QStringLiteral("Código Empresa"), 5));
        d.B_OK->click();
        return d.result();
    });
    form->BtnPesquisaEmpresaDestino->click();
    // The choice fills code and name and marks the destination as valid without the exit handler
    // being called by the test.
    EXPECT_EQ(form->EmpresaDestinoID->text(), QStringLiteral("5"));
    EXPECT_EQ(form->EmpresaDestinoRazaoSocial->text(), QStringLiteral("FRIGORIFICO NORVESA CALMIRA LTDA"));
    EXPECT_TRUE(form->empresaDestinoOK());

    // F3 in the destination opens the search too; cancelling it changes nothing
    dialogos.answerDialog<framework::TF_PesquisaGlobal2>([](framework::TF_PesquisaGlobal2&) { return int(QDialog::Rejected); });
    // The key is sent to the destination field itself, so the field gets the focus first.
    form->EmpresaDestinoID->setFocus();
    QTest::keyClick(form->EmpresaDestinoID, Qt::Key_F3);
    // The count covers the whole test: one search from the button and one from F3. After the
    // cancel, the company chosen before must still be there and still be valid.
    EXPECT_EQ(dialogos.dialogsRun().size(), 2u);
    EXPECT_EQ(form->EmpresaDestinoID->text(), QStringLiteral("5"));
    EXPECT_TRUE(form->empresaDestinoOK());
    framework::F_PesquisaGlobal2 = nullptr;
}

// Instantiates the suite, so each test above runs once for each backend.
KAVRO_DB_TEST_SUITE(RelatorioNotaEntradaUnicaDb);
