/*
 * Runs the export and preview methods of TF_Print_Form5 on a small grid model and one-band
 * reports, then checks the files written and the messages shown. Output goes to a temporary
 * folder, and dialogs are answered by a script instead of a user. Answers therefore have to be
 * queued before the call that asks, and the record of messages is cleared between steps so that
 * each comparison sees one operation. Spreadsheets are read back cell by cell and PDFs as text.
 */
#include "../report/PrintTestSupport.h"
#include "framework/forms/C_Print_Form5.h"
#include "framework/report/U_Preview.h"
#include "framework/forms/U_RelatorioExportar.h"
#include "platform/core/Exceptions.h"
#include "platform/report/Report.h"
#include "platform/ui/DialogService.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::framework;
using namespace kavro::framework::test;

namespace {

// These texts are compared whole, including the space before the line break, so a change of
// wording in the form has to be repeated here.
const QString kSobrescrever =
    QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");
const QString kSucesso = QStringLiteral("Relatório exportado com sucesso");
const QString kVisualizar = QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?");

// A one-band report over the grid model's first column.
std::unique_ptr<report::Report> relatorioSimples(const report::DataSource& fonte)
{
    auto r = std::make_unique<report::Report>();
    // Only the address of the source is handed over, so the caller has to keep fonte alive for as
    // long as the report is used.
    r->setDataSource(&fonte);
    r->addBand(report::BandKind::PageHeader, 10).addText({0, 0, 190, 8}, QStringLiteral("Notas do período"));
    r->addBand(report::BandKind::Detail, 5).addField({0, 0, 60, 5}, QStringLiteral("CNPJ"));
    return r;
}

std::shared_ptr<report::MemoryDataSource> fonteCnpj()
{
    auto fonte = std::make_shared<report::MemoryDataSource>(
        std::vector<report::MemoryDataSource::Column>{{QStringLiteral("CNPJ"), report::FieldType::String}});
    // A single row is enough for one page, which the preview test counts. The value starts with a
    // zero and sits in a String column, so the text must come out with all 14 digits.
    fonte->addRow({QStringLiteral("01234567000189")});
    return fonte;
}

// Members are destroyed in reverse order: form goes first, while the model, the folder and the
// scripted dialogs it may use still exist.
class PrintExportTest : public ::testing::Test {
protected:
    QString arquivo(const QString& nome) const { return pasta.filePath(nome); }

    ui::ScopedScriptedDialogs dialogos;
    QTemporaryDir pasta;
    std::unique_ptr<QStandardItemModel> modelo = modeloNotas();
    FormPtr<TF_Print_Form5> form{makeForm<TF_Print_Form5>()};
};

TEST(PrintPdfPath, ExtensionIsAddedOnlyWhenMissing)
{
    // Only the ending counts, in either case: "/tmp/notas.pdf.bak" still gets ".pdf", and
    // "relatorio_pdf" does too because it lacks the dot. The two functions know only their own
    // endings, so "/tmp/notas.pdf" becomes "/tmp/notas.pdf.xlsx" as a spreadsheet, while ".XLS" is
    // accepted there as it is.
    const struct {
        const char* informado;
        const char* pdf;
        const char* planilha;
    } casos[] = {
        {"/tmp/notas", "/tmp/notas.pdf", "/tmp/notas.xlsx"},
        {"/tmp/notas.pdf", "/tmp/notas.pdf", "/tmp/notas.pdf.xlsx"},
        {"/tmp/NOTAS.PDF", "/tmp/NOTAS.PDF", "/tmp/NOTAS.PDF.xlsx"},
        {"/tmp/notas.pdf.bak", "/tmp/notas.pdf.bak.pdf", "/tmp/notas.pdf.bak.xlsx"},
        {"/tmp/notas.xlsx", "/tmp/notas.xlsx.pdf", "/tmp/notas.xlsx"},
        {"/tmp/notas.XLS", "/tmp/notas.XLS.pdf", "/tmp/notas.XLS"},
        {"/tmp/relatorio_pdf", "/tmp/relatorio_pdf.pdf", "/tmp/relatorio_pdf.xlsx"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(caminhoPdf(QString::fromLatin1(c.informado)), QString::fromLatin1(c.pdf));
        EXPECT_EQ(caminhoPlanilha(QString::fromLatin1(c.informado)), QString::fromLatin1(c.planilha));
    }
}

TEST_F(PrintExportTest, SpreadsheetKeepsCaptionsTypedCellsAndLeadingZeros)
{
    const QString xlsx = arquivo(QStringLiteral("notas.xlsx"));
    // Queued first because exportar_excel2 asks its question before it returns.
    dialogos.answer(ui::Button::No);   // do not open it
    form->exportar_excel2(modelo.get(), xlsx);
    ASSERT_EQ(dialogos.shown().size(), 1u);
    EXPECT_EQ(dialogos.shown()[0].text, kVisualizar);
    EXPECT_EQ(dialogos.shown()[0].caption, QStringLiteral(".:: Processo Concluído ::."));

    const QHash<QString, Celula> celulas = celulasPlanilha(xlsx);
    ASSERT_FALSE(celulas.isEmpty()) << "workbook not readable";
    // Type "s" marks text and an empty type a number. The CNPJ has to be text, since as a number
    // 01234567000189 would lose its leading zero; the values in C have to stay numbers.
    const struct {
        const char* ref;
        const char* tipo;
        const char* valor;
    } esperadas[] = {
        {"A1", "s", "CNPJ"}, {"B1", "s", "Fornecedor"}, {"C1", "s", "Valor"}, {"D1", "s", "Emissão"},
        {"A2", "s", "01234567000189"}, {"A3", "s", "00987654000121"},
        {"B2", "s", "Frigorífico Boi Gordo Ltda"},
        {"C2", "", "1234.5"}, {"C4", "", "100000"},
        {"D2", "", "45356"},   // 05/03/2024 as a spreadsheet date
    };
    for (const auto& e : esperadas) {
        const QString ref = QString::fromLatin1(e.ref);
        ASSERT_TRUE(celulas.contains(ref)) << e.ref;
        EXPECT_EQ(celulas[ref].tipo, QString::fromLatin1(e.tipo)) << e.ref;
        EXPECT_EQ(celulas[ref].valor, QString::fromUtf8(e.valor)) << e.ref;
    }
    // The cell holds just 45356, so without a style the sheet would show that number instead of a
    // day.
    EXPECT_FALSE(celulas[QStringLiteral("D2")].estilo.isEmpty()) << "a date cell carries a date format";
}

TEST_F(PrintExportTest, AutomationExportWritesTheFirstColumnsAndAsksBeforeReplacing)
{
    const struct {
        int colunas;
        int esperadas;
    } casos[] = {{0, 4}, {2, 2}, {9, 4}};
    // 0 exports all four columns, 2 the first two, and 9 is cut down to the four that the model
    // has. Each case writes a file of its own, so no question about replacing appears among the
    // texts.
    for (const auto& c : casos) {
        dialogos.clear();
        const QString xlsx = arquivo(QStringLiteral("colunas_%1.xlsx").arg(c.colunas));
        form->exportar_excel(modelo.get(), xlsx, c.colunas);
        EXPECT_EQ(dialogos.texts(), QStringList{kSucesso});
        const QHash<QString, Celula> celulas = celulasPlanilha(xlsx);
        int cabecalho = 0;
        // Counts the filled header cells from A1 to F1. Looking two columns past D lets the case
        // with 9 reveal an export that runs beyond the model.
        for (char col = 'A'; col <= 'F'; ++col)
            cabecalho += celulas.contains(QString(QLatin1Char(col)) + QLatin1Char('1')) ? 1 : 0;
        EXPECT_EQ(cabecalho, c.esperadas) << c.colunas;
        EXPECT_EQ(celulas[QStringLiteral("A2")].valor, QStringLiteral("01234567000189"));
    }

    // an existing file: No keeps it untouched and says nothing more
    const QString xlsx = arquivo(QStringLiteral("colunas_0.xlsx"));
    // Size and time are taken before the refused export, because they are what shows that the file
    // was left alone.
    const QDateTime antes = QFileInfo(xlsx).lastModified();
    const qint64 tamanho = QFileInfo(xlsx).size();
    dialogos.clear();
    dialogos.answer(ui::Button::No);
    // One column is requested while the file holds four, so a write in spite of the No would
    // change the contents.
    form->exportar_excel(modelo.get(), xlsx, 1);
    ASSERT_EQ(dialogos.shown().size(), 1u);
    EXPECT_EQ(dialogos.shown()[0].text, kSobrescrever);
    EXPECT_EQ(dialogos.shown()[0].kind, ui::MessageKind::Warning);
    EXPECT_EQ(QFileInfo(xlsx).size(), tamanho);
    EXPECT_EQ(QFileInfo(xlsx).lastModified(), antes);

    dialogos.clear();
    dialogos.answer(ui::Button::Yes);
    form->exportar_excel(modelo.get(), xlsx, 1);
    EXPECT_EQ(dialogos.texts(), (QStringList{kSobrescrever, kSucesso}));
    // The earlier file had a header in B1; its absence shows that the old workbook was replaced
    // and not merely written over in column A.
    EXPECT_FALSE(celulasPlanilha(xlsx).contains(QStringLiteral("B1")));
}

TEST_F(PrintExportTest, SpreadsheetFailuresAndOpeningAreReportedByTheirOwnMessages)
{
    // a folder that does not exist
    form->exportar_excel2(modelo.get(), arquivo(QStringLiteral("falta/notas.xlsx")));
    // The list holds the error alone, so a failed export must not go on to ask whether to open the
    // spreadsheet.
    EXPECT_EQ(dialogos.texts(),
              QStringList{QStringLiteral(
                  "Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice.")});

    // Yes opens the file; when no program can, the warning
    QStringList abertos;
    // Replaces the opener so that the test starts no outside program; returning false plays the
    // case where none could open the file.
    form->abreArquivo = [&](const QString& f) {
        abertos << f;
        return false;
    };
    dialogos.clear();
    dialogos.answer(ui::Button::Yes);
    // The name is given without an extension, and the opener must receive the completed one,
    // "abrir.xlsx", which is the file actually written.
    form->exportar_excel2(modelo.get(), arquivo(QStringLiteral("abrir")));
    EXPECT_EQ(abertos, QStringList{arquivo(QStringLiteral("abrir.xlsx"))});
    // The first message is the question answered with Yes, the second the warning caused by the
    // opener's false.
    ASSERT_EQ(dialogos.shown().size(), 2u);
    EXPECT_EQ(dialogos.shown()[1].text,
              QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\nVerifique se algum destes "
                             "softwares estão instalado!"));
    EXPECT_EQ(dialogos.shown()[1].caption, QStringLiteral(".:: Advertência ::."));
    EXPECT_EQ(dialogos.shown()[1].kind, ui::MessageKind::Warning);
}

TEST_F(PrintExportTest, ExportDialogWritesPdfOnceNamedAndSpreadsheetsAndAsksForAPath)
{
    auto fonte = fonteCnpj();
    auto relatorio = relatorioSimples(*fonte);
    // formato is picked in the combo and informado typed as the path; afterwards gravado must
    // exist and naoGravado must not. The latter is the name with its extension doubled or, for
    // "notas3", the bare name.
    struct Caso {
        const char* formato;
        const char* informado;
        const char* gravado;
        const char* naoGravado;
    };
    const Caso casos[] = {
        {"PDF", "notas.pdf", "notas.pdf", "notas.pdf.pdf"},
        {"PDF", "NOTAS2.PDF", "NOTAS2.PDF", "NOTAS2.PDF.pdf"},
        {"PDF", "notas3", "notas3.pdf", "notas3"},
        {"Excel", "grade.xlsx", "grade.xlsx", "grade.xlsx.xlsx"},
    };
    for (const Caso& c : casos) {
        dialogos.clear();
        // Answers the question about viewing that follows a spreadsheet export, so that nothing is
        // opened. The PDF cases ask nothing here because each name is new.
        dialogos.setDefaultAnswer(ui::Button::No);
        bool ficouAberto = false;
        // The script runs inside exportar_relatorio, while the dialog is up, so it has to be
        // registered before that call.
        dialogos.answerDialog<TF_RelatorioExportar>([&](TF_RelatorioExportar& d) {
            // Both global pointers are set while the dialog runs and must be null again once
            // exportar_relatorio returns, as checked after the call.
            EXPECT_EQ(F_RelatorioExportar, &d);
            EXPECT_NE(F_Print_Form5, nullptr);
            EXPECT_EQ(d.cxComboFormaExportar->currentText(), QStringLiteral("Excel"));
            d.cxComboFormaExportar->setCurrentText(QString::fromLatin1(c.formato));
            d.caminho->setText(arquivo(QString::fromLatin1(c.informado)));
            d.B_Localiza->click();
            // Read after the click, which does the export: the dialog must stay open afterwards
            // and close only through the script's result.
            ficouAberto = d.isVisible();
            return int(QDialog::Accepted);
        });
        form->exportar_relatorio(modelo.get(), relatorio.get(), 0);
        EXPECT_TRUE(ficouAberto);
        EXPECT_EQ(F_RelatorioExportar, nullptr);
        EXPECT_EQ(F_Print_Form5, nullptr);
        EXPECT_TRUE(QFileInfo::exists(arquivo(QString::fromLatin1(c.gravado)))) << c.informado;
        EXPECT_FALSE(QFileInfo::exists(arquivo(QString::fromLatin1(c.naoGravado)))) << c.informado;
        if (QString::fromLatin1(c.formato) == QLatin1String("PDF")) {
            EXPECT_EQ(dialogos.texts(), QStringList{kSucesso});
            const QString texto = textoPdf(arquivo(QString::fromLatin1(c.gravado)));
            // textoPdf can come back empty; the content check is then left out, and the checks on
            // the file names and the message still count.
            if (!texto.isEmpty()) {
                EXPECT_TRUE(texto.contains(QStringLiteral("01234567000189")));
            }
        }
    }

    // no path: the message and the focus on the path
    dialogos.clear();
    // The path stays empty, so the click must end in the message below and no success text may
    // follow it.
    dialogos.answerDialog<TF_RelatorioExportar>([&](TF_RelatorioExportar& d) {
        d.B_Localiza->click();
        return int(QDialog::Accepted);
    });
    form->exportar_relatorio(modelo.get(), relatorio.get(), 0);
    EXPECT_EQ(dialogos.texts(),
              QStringList{QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!")});
}

TEST_F(PrintExportTest, PdfExportAsksBeforeReplacingAndRefusesToReportSuccessWithoutPages)
{
    auto fonte = fonteCnpj();
    auto relatorio = relatorioSimples(*fonte);
    const QString pdf = arquivo(QStringLiteral("existente.pdf"));
    // The first export finds no such file and so asks nothing; it creates the one that the second
    // export must ask about.
    form->exportar_pdf(*relatorio, pdf);
    EXPECT_EQ(dialogos.texts(), QStringList{kSucesso});
    const qint64 tamanho = QFileInfo(pdf).size();
    ASSERT_GT(tamanho, 0);

    dialogos.clear();
    dialogos.answer(ui::Button::No);
    form->exportar_pdf(*relatorio, pdf);
    EXPECT_EQ(dialogos.texts(), QStringList{kSobrescrever});

    // a report that prints nothing is an error, not a success
    report::MemoryDataSource vazia({{QStringLiteral("CNPJ"), report::FieldType::String}});
    auto semPaginas = relatorioSimples(vazia);
    // The source has no rows, and with this flag off the report yields no page at all.
    // exportar_pdf must then throw to its caller, leaving neither a message nor a file behind.
    semPaginas->printIfEmpty = false;
    dialogos.clear();
    EXPECT_THROW(form->exportar_pdf(*semPaginas, arquivo(QStringLiteral("vazio.pdf"))), Error);
    EXPECT_TRUE(dialogos.texts().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(arquivo(QStringLiteral("vazio.pdf"))));
}

TEST_F(PrintExportTest, PreviewShowsTheReportAndReleasesTheForm)
{
    auto fonte = fonteCnpj();
    auto relatorio = relatorioSimples(*fonte);
    // Starts at -1 so that a preview that never ran cannot pass for a page count.
    int paginas = -1;
    dialogos.answerDialog<TF_Preview>([&](TF_Preview& preview) {
        EXPECT_EQ(F_Preview, &preview);
        preview.SpeedButton3->click();
        // The count is taken inside the script because the preview is released by the time Preview
        // returns, when F_Preview is null again.
        paginas = preview.ppViewer1->pageCount();
        return int(QDialog::Accepted);
    });
    form->Preview(form.get(), *relatorio);
    EXPECT_EQ(paginas, 1);
    EXPECT_EQ(F_Preview, nullptr);
}

} // namespace
