// An invoice printed through its stored layout, on both databases: the demo layout over the demo
// invoice to PDF, on the printer's custom paper form, a layout that does not load; and document
// models of type "R", previewed and printed with their parameters.
#include "../framework/report/PrintTestSupport.h"
#include "ModelosTestSupport.h"

#include "framework/widgets/FormFactory.h"
#include "framework/widgets/NumEdit.h"
#include "framework/report/U_Preview.h"
#include "printing/ExecutorRelatorio.h"
#include "printing/IImpressaoDocumentos.h"
#include "printing/ImpressaoDocumentos.h"
#include "printing/ImpressaoLayoutNota.h"
#include "printing/IRelatoriosArmazenados.h"
#include "printing/LayoutNotaFiscal.h"
#include "printing/U_Designer.h"
#include "printing/U_ImprimeDocumento.h"
#include "platform/db/Schema.h"
#include "platform/report/PrinterSettings.h"
#include "platform/report/Report.h"

#include <QDir>
#include <QTreeWidget>
#include <QFileInfo>
#include <QLineEdit>
#include <QToolButton>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kavro::printing::test {
namespace {

using framework::test::paginasPdf;
using framework::test::textoPdf;

// The description under which the demo layout is stored, and so the key for each lookup. The same
// words are also printed on the page, where the first test looks for them.
const QString kDemo = QStringLiteral("NOTA FISCAL DEMONSTRAÇÃO");

// The demo data (companies, the demo invoices and the demo layout) under the demo user.
class ImpressaoLayoutNotaDb : public ModelosDbTest {
protected:
    kavro::test::Contents contents() const override { return kavro::test::Contents::Demo; }
    void SetUp() override
    {
        // Calls DbTest directly and passes over the SetUp of ModelosDbTest, then repeats the steps
        // it needs with the demo migrations. The inherited TearDown still does the cleaning up.
        kavro::test::DbTest::SetUp();
        // The skip only left the base function; without this return the steps below would use db()
        // in a skipped test.
        if (IsSkipped())
            return;
        db::migrate(db(), db::embeddedMigrations(true));
        db::Database::setAlias(QStringLiteral("Data_Base"), db());
        db().session().userName = QStringLiteral("DEMO");
        settings = std::make_unique<kavro::test::ScopedSettingsFile>();
        printers = std::make_unique<kavro::test::ScopedPrinters>(QStringList{"EPSON_LX300"}, "EPSON_LX300");
        office = std::make_unique<kavro::test::ScopedFakeOffice>();
        dialogs = std::make_unique<ui::ScopedScriptedDialogs>();
        framework::criaDialogosPesquisa();
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the
        // folder.
        ASSERT_TRUE(pasta.isValid());
    }
    // Path of a file in the temporary folder, which is deleted with the fixture. Whatever should
    // outlast the test has to go through guarda.
    QString pdf(const QString& nome) const { return pasta.filePath(nome); }
    // Copies the PDF where tests leave files worth looking at.
    static void guarda(const QString& arquivo)
    {
        const QString destino = QStringLiteral(KAVRO_BINARY_DIR "/test-output");
        QDir().mkpath(destino);
        // QFile::copy refuses to overwrite, so without the removal the copy of an earlier run
        // would stay.
        QFile::remove(destino + u'/' + QFileInfo(arquivo).fileName());
        QFile::copy(arquivo, destino + u'/' + QFileInfo(arquivo).fileName());
    }
    QTemporaryDir pasta;
};

TEST_P(ImpressaoLayoutNotaDb, TheDemoLayoutPrintsTheDemoInvoiceWithItsItems)
{
    const QByteArray definicao = definicaoLayoutNota(kDemo);
    // Loading the definition and writing it back must give the same bytes. A layout edited by hand
    // into another order or spacing would fail here even if it prints correctly.
    EXPECT_EQ(report::Report::fromDefinition(definicao, nullptr)->toDefinition(), definicao)
        << "the demo layout is in the program's own form";
    const QString arquivo = pdf("nota_demonstracao.pdf");
    ASSERT_TRUE(imprimeLayoutNota(kDemo, 9401, DestinoLayoutNota::Pdf, arquivo)) << mensagens().join(" | ").toStdString();
    // Copied before the text is checked, so that a failing expectation still leaves the PDF to
    // look at.
    guarda(arquivo);
    const QString texto = textoPdf(arquivo);
    // An empty text is taken as a missing tool and skips the rest. The definition and the printing
    // itself have been checked by then.
    if (texto.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_EQ(paginasPdf(arquivo), 1);
    for (const char* esperado : {"NOTA FISCAL DEMONSTRAÇÃO", "Norvesa Alimentos Ltda - Famelo", "001201", "05/03/2024",
                                 "Pecuária Boa Vista Ltda", "Boi gordo", "01022990", "3.850,00", "182.950,00", "Página 1 de 1"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    // A successful print must also be a silent one.
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(" | ").toStdString();
}

TEST_P(ImpressaoLayoutNotaDb, OnThePrinterThePagesTakeTheCustomPaperForm)
{
    // The form is given as 18 by 18 and measured below as 180 by 180 mm, so the sizes here are in
    // centimetres.
    ASSERT_TRUE(report::setCustomForm("Custom", 18, 18));
    // A QPrinter that writes to a PDF file takes the overload for printers without needing a
    // device.
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setOutputFormat(QPrinter::PdfFormat);
    const QString arquivo = pdf("custom.pdf");
    impressora.setOutputFileName(arquivo);
    ASSERT_TRUE(imprimeLayoutNota(kDemo, 9401, impressora));
    // The document is built a second time from the same definition and invoice, as its page size
    // can be read directly, while of the printed file only the size in bytes is checked.
    const report::Document pagina = noPapelDaImpressora(documentoLayoutNota(definicaoLayoutNota(kDemo), 9401));
    ASSERT_EQ(pagina.pageCount(), 1);
    EXPECT_EQ(pagina.pages[0].sizeMm(), QSizeF(180, 180));
    EXPECT_EQ(pagina.pages[0].pageSize.name(), "Custom");
    EXPECT_TRUE(QFileInfo(arquivo).size() > 0);
}

TEST_P(ImpressaoLayoutNotaDb, ALayoutThatDoesNotLoadOrAnInvoiceThatIsNotThereGivesItsMessageAndNoFile)
{
    // This layout is well formed but asks RBpp_ItemNota for a field PRECO that it doesn't have.
    // The message has to lead to the exact place, bands[0].elements[0].field.
    exec("INSERT INTO KAVRO_FIS.LAYOUT_NOTA_FISCAL (ID_LAYOUT_NOTA_FISCAL, DESCRICAO, LAYOUT) VALUES (9901, 'QUEBRADO', "
         "'{\"version\": 1, \"dataSource\": \"RBpp_ItemNota\", \"bands\": [{\"kind\": \"detail\", \"elements\": "
         "[{\"type\": \"field\", \"rect\": [0, 0, 10, 4], \"field\": \"PRECO\"}]}]}')");
    // The column LAYOUT is left out and stays NULL: the layout exists but has no drawing yet,
    // which gets a message different from that of an unknown name.
    exec("INSERT INTO KAVRO_FIS.LAYOUT_NOTA_FISCAL (ID_LAYOUT_NOTA_FISCAL, DESCRICAO) VALUES (9902, 'EM BRANCO')");
    // The first three cases fail on the layout with a valid invoice, the last on the invoice with
    // a valid layout. mensagem is the part of the text that must appear.
    struct Caso {
        QString layout;
        double nota;
        const char* mensagem;
    };
    const std::vector<Caso> casos{
        {"QUEBRADO", 9401, "bands[0].elements[0].field: campo desconhecido \"PRECO\""},
        {"EM BRANCO", 9401, "ainda não foi desenhado"},
        {"NENHUM", 9401, "\"NENHUM\" não existe"},
        {kDemo, 123456, "A nota 123456 não foi encontrada"},
    };
    for (const Caso& c : casos) {
        // Forgets the messages of the previous case, so that exactly one is counted for each.
        dialogs->clear();
        const QString arquivo = pdf("nada.pdf");
        EXPECT_FALSE(imprimeLayoutNota(c.layout, c.nota, DestinoLayoutNota::Pdf, arquivo)) << c.mensagem;
        ASSERT_EQ(mensagens().size(), 1) << c.mensagem;
        EXPECT_TRUE(mensagens().first().contains(QString::fromUtf8(c.mensagem))) << mensagens().first().toStdString();
        // The cases share one file name, so a file left by any of them would also be noticed in
        // those that follow.
        EXPECT_FALSE(QFileInfo::exists(arquivo)) << c.mensagem;
    }
}

TEST_P(ImpressaoLayoutNotaDb, TheDesignerShowsTheDemoLayoutOverTheInvoicesData)
{
    std::optional<DefinicaoArmazenada> definicao = leDefinicaoLayout(kDemo);
    ASSERT_TRUE(definicao);
    // Declared before dados, and so destroyed after it.
    QObject dono;
    DadosLayoutNotaFiscal dados(&dono);
    dados.abreCampos();
    const report::NamedSources fontes = dados.fontes();
    TF_Designer designer;
    designer.abre(*definicao, fontes);
    // Opening a definition must not count as an edit.
    EXPECT_FALSE(designer.sessao()->editor().modified());
    EXPECT_EQ(designer.arvore->topLevelItemCount(), 5);
    // Fields are listed with the name of their source in front.
    EXPECT_TRUE(designer.sessao()->editor().fields().contains("RBpp_NotaFiscal.RAZAO_SOCIAL_EMPRESA"));
    // The path counts from zero: the second element of the third band. It is selected before the
    // picture is taken, so the picture shows the selection too.
    designer.seleciona("/bands/2/elements/1");
    designer.resize(1400, 900);
    designer.show();
    // Lets the pending resize and show events run, so that grab() takes the window laid out at its
    // new size.
    QApplication::processEvents();
    const QString destino = QStringLiteral(KAVRO_BINARY_DIR "/test-output");
    QDir().mkpath(destino);
    EXPECT_TRUE(designer.grab().save(destino + "/designer.png"));
    designer.hide();
}

// A model of type "R": the companies of one city through its parameter.
class ModeloRelatorioDb : public ModelosDbTest {
protected:
    void SetUp() override
    {
        // The base SetUp comes first, since the models are stored in its database. After a skip
        // nothing is registered.
        ModelosDbTest::SetUp();
        if (IsSkipped())
            return;
        registraImpressaoDocumentos();
        ASSERT_TRUE(pasta.isValid());
    }
    void TearDown() override
    {
        // The factories are static and would otherwise stay filled for the tests that run later in
        // the same process.
        framework::FormFactory<IExecutorRelatorio>::set({});
        framework::FormFactory<IDesignerRelatorio>::set({});
        framework::FormFactory<IImpressaoLayoutNota>::set({});
        ModelosDbTest::TearDown();
    }
    // The definition has two fields side by side in one detail band. The argument replaces the
    // first field's name; the default EMPRESA is a column of the query in modeloEmpresa, so
    // another name makes a definition that doesn't load.
    static QByteArray definicaoEmpresa(const QString& campo = "EMPRESA")
    {
        return QStringLiteral(
                   R"({"version": 1, "title": "", "dataSource": "RBpp_EMPRESA", "bands": [{"kind": "detail", "height": 6, "elements": [)"
                   R"({"type": "field", "rect": [0, 0, 90, 5], "field": "%1"}, {"type": "field", "rect": [95, 0, 60, 5], "field": "CNPJ"}]}]})")
            .arg(campo)
            .toUtf8();
    }
    // Stores model 4 with its query and parameter. The names must agree: the query EMPRESA becomes
    // the source RBpp_EMPRESA, and the parameter CODIGO_EMPRESA fills the placeholder in the SQL
    // and names the edit on the form.
    void modeloEmpresa(const QByteArray& definicao)
    {
        modelo(4, "EMPRESAS DO CÓDIGO", definicao, "r.json", "R");
        consulta(41, 4, "EMPRESA", "SELECT E.RAZAO_SOCIAL EMPRESA, E.CNPJ FROM KAVRO_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = :CODIGO_EMPRESA");
        parametro(4, {"CODIGO_EMPRESA", "Numérico", 1, "Empresa", "3"});
    }
    // Types the model's code between the enter and exit handlers; the parameter controls can be
    // looked up only after this.
    static void carrega(TF_ImprimeDocumento& f, const QString& codigo)
    {
        f.edtDocumentoEnter(f.edtDocumento);
        f.edtDocumento->setText(codigo);
        f.edtDocumentoExit(f.edtDocumento);
    }
    QTemporaryDir pasta;
};

TEST_P(ModeloRelatorioDb, PreviewedAndPrintedWithItsParameters)
{
    modeloEmpresa(definicaoEmpresa());
    auto f = framework::makeOwnedForm<TF_ImprimeDocumento>();
    carrega(*f, "4");
    auto* edit = f->findChild<QLineEdit*>("CODIGO_EMPRESA");
    ASSERT_TRUE(edit);
    edit->setText("4");

    QStringList visto;
    // The answer is set before the click because the preview runs inside it. The handler reads the
    // first page while the dialog is open and then closes it.
    dialogs->answerDialog<framework::TF_Preview>([&](framework::TF_Preview& preview) {
        preview.NumEdit1->setFocus();
        QApplication::processEvents();
        // With no page visto stays empty, and the comparison below fails instead of an index out
        // of range.
        if (preview.ppViewer1->document().pageCount() > 0)
            visto = preview.ppViewer1->document().pages[0].texts();
        return int(QDialog::Rejected);
    });
    f->B_Visualiza->click();
    // The name of company 4 has an apostrophe, an ampersand and angle brackets, so this also shows
    // that the text reaches the page without being escaped or read as markup.
    EXPECT_EQ(visto, (QStringList{"Beta d'Água & Cia <Matriz>", "55666777000110"}));

    const QString arquivo = pasta.filePath("modelo.pdf");
    // Accepts the print dialog after turning its printer into a PDF file, so the real printing
    // path runs without a device.
    dialogs->answerDialog<QPrintDialog>([&](QPrintDialog& d) {
        d.printer()->setOutputFormat(QPrinter::PdfFormat);
        d.printer()->setOutputFileName(arquivo);
        return int(QDialog::Accepted);
    });
    // The form isn't loaded again. Getting company 3 now shows that the parameter is read from the
    // control at each click, not kept from the preview.
    edit->setText("3");
    f->B_Imprime->click();
    const QString texto = textoPdf(arquivo);
    EXPECT_TRUE(QFileInfo(arquivo).size() > 0);
    // The text is compared only when it could be extracted; the size check above holds in either
    // case.
    if (!texto.isEmpty()) {
        EXPECT_TRUE(texto.contains("Frigorífico Cestavio S.A.")) << texto.toStdString();
    }
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(" | ").toStdString();
}

TEST_P(ModeloRelatorioDb, ADefinitionThatDoesNotLoadGivesItsMessageAndPrintsNothing)
{
    // RAZAO is not a column of the query, whose name column is EMPRESA.
    modeloEmpresa(definicaoEmpresa("RAZAO"));
    auto f = framework::makeOwnedForm<TF_ImprimeDocumento>();
    carrega(*f, "4");
    f->B_Imprime->click();
    f->B_Visualiza->click();
    // The definition is loaded before a dialog opens, so a broken model never gets as far as
    // asking for a printer.
    EXPECT_TRUE(dialogs->dialogsRun().empty()) << "neither the print dialog nor the preview";
    // One message from each of the two buttons. The first is then examined for the model's name
    // and the place of the error.
    ASSERT_EQ(mensagens().size(), 2);
    EXPECT_TRUE(mensagens()[0].contains("EMPRESAS DO CÓDIGO")) << mensagens()[0].toStdString();
    EXPECT_TRUE(mensagens()[0].contains("bands[0].elements[0].field: campo desconhecido \"RAZAO\"")) << mensagens()[0].toStdString();
}

KAVRO_DB_TEST_SUITE(ImpressaoLayoutNotaDb);
KAVRO_DB_TEST_SUITE(ModeloRelatorioDb);

} // namespace
} // namespace kavro::printing::test
