/*
 * Turns a grid into a printed listing with two generations of report form and checks the result at
 * each stage. CriaRelatorio reads the columns from the grid, setTitulo may follow, and prepara()
 * lays out a document whose draw commands the tests search by text. The same document also goes to
 * a PDF, and other tests send the listing to the preview or through a saved definition. The logo
 * source is set before CriaRelatorio in each test that builds a listing itself. The fixture shares
 * one model, one grid and a fixed clock, so the printed dates are known.
 */
#include "DrawingCommands.h"
#include "PrintTestSupport.h"
#include "framework/widgets/DBGrid.h"
#include "framework/report/ImprimeListagem.h"
#include "framework/report/ModeloGrade.h"
#include "framework/report/U_Listagem.h"
#include "framework/report/U_Listagem5.h"
#include "framework/report/U_Preview.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/report/Renderer.h"
#include "platform/ui/DialogService.h"

#include <QHeaderView>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::framework;
using namespace kavro::framework::test;

namespace {

// Returns the first text item that matches exactly, or null, so callers assert before they read
// it. The pointer leads into the page's own command list and is valid only while the document
// lives; that is why the tests keep the document in a local variable.
const report::TextItem* textoNaPagina(const report::Page& page, const QString& text)
{
    for (const report::DrawCommand& c : page.commands)
        if (const auto* t = std::get_if<report::TextItem>(&c); t && t->text == text)
            return t;
    return nullptr;
}

// Counts the commands that hold an image. In these listings the logo is the image expected, so the
// count tells whether it was printed on the page.
int imagensNaPagina(const report::Page& page)
{
    int n = 0;
    for (const report::DrawCommand& c : page.commands)
        n += std::holds_alternative<report::ImageItem>(c) ? 1 : 0;
    return n;
}

std::optional<QImage> logotipoTeste()
{
    QImage logo(146, 47, QImage::Format_RGB32);
    // QImage leaves the pixels of a new image uninitialised, so without the fill the logo would
    // differ from run to run.
    logo.fill(QColor(0, 80, 160));
    return logo;
}

class ListagemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        modelo = modeloNotas();
        // The model comes before the widths because header sections exist only once there are
        // columns; a width set earlier would be lost.
        grade.setModel(modelo.get());
        grade.setColumnWidth(0, 110);
        grade.setColumnWidth(1, 200);
        grade.setColumnWidth(2, 90);
        grade.setColumnWidth(3, 80);
    }

    // Freezes the time for the whole test. The PDF check depends on it: 1 April 2024, 10:30 must
    // be printed as "01/04/2024 10:30:00".
    ScopedWorkstationClock relogio{QDateTime(QDate(2024, 4, 1), QTime(10, 30, 0))};
    std::unique_ptr<QStandardItemModel> modelo;
    // Declared after the model, so the grid is destroyed first and never points to a deleted
    // model.
    TDBGrid grade;
};

TEST_F(ListagemTest, GridListingPrintsCaptionsTypedValuesAndFrameToPdf)
{
    TF_Listagem listagem;
    listagem.fonteLogotipo = logotipoTeste;
    listagem.CriaRelatorio(&grade);
    listagem.setTitulo(QStringLiteral("Listagem Notas de Entrada"));
    const report::Document doc = listagem.prepara();
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.pages[0].orientation, QPageLayout::Portrait);

    // the value column keeps the grid's right alignment; the CNPJ stays text with its zeros
    const report::TextItem* valor = textoNaPagina(doc.pages[0], QStringLiteral("1234,5"));
    ASSERT_NE(valor, nullptr);
    // Alignment is a set of flags and may carry a vertical part as well, so the test masks the bit
    // instead of comparing the whole value.
    EXPECT_TRUE(valor->alignment & Qt::AlignRight);
    const report::TextItem* titulo = textoNaPagina(doc.pages[0], QStringLiteral("Valor"));
    ASSERT_NE(titulo, nullptr);
    EXPECT_TRUE(titulo->alignment & Qt::AlignRight);
    EXPECT_TRUE(titulo->font.bold());
    const report::TextItem* cnpj = textoNaPagina(doc.pages[0], QStringLiteral("01234567000189"));
    ASSERT_NE(cnpj, nullptr);
    EXPECT_TRUE(cnpj->alignment & Qt::AlignLeft);
    EXPECT_EQ(imagensNaPagina(doc.pages[0]), 1);

    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("listagem.pdf"));
    ASSERT_TRUE(report::writePdf(doc, pdf));
    guardaParaInspecao(pdf, QStringLiteral("listagem.pdf"));
    // An empty text means the PDF could not be read back, and the rest is skipped. The checks on
    // the draw commands have already run by then.
    const QString texto = textoPdf(pdf);
    if (texto.isEmpty())
        GTEST_SKIP() << "pdftotext not available";
    for (const char* esperado : {"Listagem Notas de Entrada", "CNPJ", "Fornecedor", "Valor", "Emissão",
                                 "01234567000189", "00987654000121", "Frigorífico Boi Gordo Ltda", "1234,5", "87,25",
                                 "100000", "05/03/2024", "07/03/2024", "Kavro", "Emissão:", "01/04/2024 10:30:00",
                                 "Página:"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
}

TEST_F(ListagemTest, WideGridTurnsLandscapeOnceAndLeavesOutWhatStillDoesNotFit)
{
    // 150-pixel columns end at 151, 311, 471, 631 (portrait holds 718), 791 (landscape holds 1047),
    // 951; "Larga" would end at 1161 and is left out; "Curta" still fits after it.
    QStandardItemModel larga(2, 8);
    // From one column's end to the next there are 10 pixels plus the width. After C6 at 951,
    // "Larga" would need 951 + 10 + 200 = 1161, more than 1047. "Curta" then takes the same place
    // and ends at 951 + 10 + 50 = 1011, so leaving one column out must not stop the loop.
    const QStringList titulos = {"C1", "C2", "C3", "C4", "C5", "C6", "Larga", "Curta"};
    larga.setHorizontalHeaderLabels(titulos);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 8; ++c)
            larga.setData(larga.index(r, c), QStringLiteral("v%1%2").arg(r).arg(c));
    // Declared after its model, so it is destroyed before it.
    TDBGrid wide;
    wide.setModel(&larga);
    for (int c = 0; c < 6; ++c)
        wide.setColumnWidth(c, 150);
    wide.setColumnWidth(6, 200);
    wide.setColumnWidth(7, 50);

    TF_Listagem listagem;
    // An empty optional means that there is no logo; the listing is still built.
    listagem.fonteLogotipo = [] { return std::optional<QImage>(); };
    // Must be read before CriaRelatorio, which moves this item when it turns the page.
    const double direitaPaginaRetrato = listagem.QRSysData2->rect.right();
    listagem.CriaRelatorio(&wide);
    EXPECT_TRUE(listagem.paisagem());
    // C5 at 791 is the first column past the portrait limit of 718, but C6 and "Curta" lie beyond
    // it too. A shift made for each of them would add up to more than 328 pixels.
    EXPECT_NEAR(listagem.QRSysData2->rect.right() - direitaPaginaRetrato, pxParaMm(328), 1e-9);

    const report::Document doc = listagem.prepara();
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.pages[0].orientation, QPageLayout::Landscape);
    for (const QString& t : titulos) {
        const bool impresso = textoNaPagina(doc.pages[0], t) != nullptr;
        // Compares presence with the expected exception, so a missing column and a wrongly printed
        // "Larga" both fail.
        EXPECT_EQ(impresso, t != QLatin1String("Larga")) << t.toStdString();
    }
    // Cell texts are "v", row, column: "v06" is row 0 of "Larga" and "v07" row 0 of "Curta". The
    // values must go or stay together with their captions.
    EXPECT_EQ(textoNaPagina(doc.pages[0], QStringLiteral("v06")), nullptr);
    EXPECT_NE(textoNaPagina(doc.pages[0], QStringLiteral("v07")), nullptr);
    // the page number keeps to the right edge of the landscape band
    EXPECT_LE(listagem.QRSysData2->rect.right(), pxParaMm(listagem.larguraFaixaPx()) + 1e-9);
}

TEST_F(ListagemTest, HiddenColumnIsLeftOutByTheFirstGenerationOnly)
{
    // Both listings read this same grid. The first generation skips the hidden Fornecedor column,
    // the second prints it all the same.
    grade.setColumnHidden(1, true);
    TF_Listagem primeira;
    primeira.fonteLogotipo = [] { return std::optional<QImage>(); };
    primeira.CriaRelatorio(&grade);
    TF_Listagem5 segunda;
    segunda.fonteLogotipo = [] { return std::optional<QImage>(); };
    segunda.CriaRelatorio(&grade);

    const report::Document a = primeira.prepara();
    const report::Document b = segunda.prepara();
    ASSERT_EQ(a.pageCount(), 1);
    ASSERT_EQ(b.pageCount(), 1);
    EXPECT_EQ(textoNaPagina(a.pages[0], QStringLiteral("Fornecedor")), nullptr);
    EXPECT_NE(textoNaPagina(b.pages[0], QStringLiteral("Fornecedor")), nullptr);
    // Guards against an empty result: the column next to the hidden one must still be there in the
    // first generation.
    EXPECT_NE(textoNaPagina(a.pages[0], QStringLiteral("CNPJ")), nullptr);
}

TEST_F(ListagemTest, EmptyListPrintsNothingInTheFirstFrameAndTheFrameInTheSecond)
{
    // Only the rows go. The columns and their captions stay in the model, so the second generation
    // still has headings to print.
    modelo->removeRows(0, modelo->rowCount());
    TF_Listagem primeira;
    primeira.fonteLogotipo = [] { return std::optional<QImage>(); };
    primeira.CriaRelatorio(&grade);
    // No rows means no page at all here, not a page with an empty frame.
    EXPECT_EQ(primeira.prepara().pageCount(), 0);

    TF_Listagem5 segunda;
    segunda.fonteLogotipo = [] { return std::optional<QImage>(); };
    segunda.CriaRelatorio(&grade);
    const report::Document doc = segunda.prepara();
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_NE(textoNaPagina(doc.pages[0], QStringLiteral("Emissão:")), nullptr);
    EXPECT_NE(textoNaPagina(doc.pages[0], QStringLiteral("CNPJ")), nullptr);
}

TEST_F(ListagemTest, LogoIsLoadedOnceAndAMissingOrFailingLogoLeavesTheAreaEmpty)
{
    // enough rows for several pages
    for (int i = 0; i < 150; ++i)
        modelo->appendRow({new QStandardItem(QStringLiteral("%1").arg(i, 14, 10, QChar(u'0'))),
                           new QStandardItem(QStringLiteral("Fornecedor %1").arg(i))});
    struct Caso {
        const char* nome;
        std::function<std::optional<QImage>()> fonte;
        int imagensPorPagina;
    };
    // Covers an image, no image and a source that throws. The exception must not leave
    // CriaRelatorio or prepara(): the third case expects the same pages as the second, with no
    // logo.
    const Caso casos[] = {
        {"logo", logotipoTeste, 1},
        {"sem logo", [] { return std::optional<QImage>(); }, 0},
        {"falha", []() -> std::optional<QImage> { throw Error(QStringLiteral("sem conexão")); }, 0},
    };
    for (const Caso& caso : casos) {
        for (bool segunda : {false, true}) {
            // The logo source and CriaRelatorio are used on the concrete type first; then the form
            // moves into the base pointer, so the checks below are written once for both
            // generations.
            std::unique_ptr<QuadroRelatorio> listagem;
            int chamadas = 0;
            // The counter is captured by reference, so the calls made inside the report show up
            // here; the source is copied into the lambda.
            auto contaChamadas = [&chamadas, fonte = caso.fonte] {
                ++chamadas;
                return fonte();
            };
            if (segunda) {
                auto l = std::make_unique<TF_Listagem5>();
                l->fonteLogotipo = contaChamadas;
                // Hands the grid over as a plain QTableView, while the other tests pass the
                // TDBGrid pointer as it is.
                l->CriaRelatorio(static_cast<QTableView*>(&grade));
                listagem = std::move(l);
            } else {
                auto l = std::make_unique<TF_Listagem>();
                l->fonteLogotipo = contaChamadas;
                l->CriaRelatorio(&grade);
                listagem = std::move(l);
            }
            const report::Document doc = listagem->prepara();
            // With a single page, one call to the source would prove nothing. Several pages show
            // that the logo is kept and not fetched again for each one.
            ASSERT_GT(doc.pageCount(), 1) << caso.nome;
            EXPECT_EQ(chamadas, 1) << caso.nome << " segunda=" << segunda;
            for (const report::Page& p : doc.pages)
                EXPECT_EQ(imagensNaPagina(p), caso.imagensPorPagina) << caso.nome;
        }
    }
}

TEST(ListagemAlinhamento, SecondGenerationAlignsByStatedAlignmentOrFieldType)
{
    using report::FieldType;
    struct Caso {
        FieldType tipo;
        // Empty when the grid states no alignment. A stated one wins over the type: a Float
        // declared as centred stays centred.
        std::optional<Qt::Alignment> declarado;
        VistaGrade vista;
        Qt::Alignment esperado;
    };
    // Without a stated alignment the kind of view decides together with the type. GradeDB puts
    // numbers to the right and dates and text to the left. Tabela puts DateTime to the right but
    // Date and Boolean to the left, and Bandas puts even a String to the right.
    const Caso casos[] = {
        {FieldType::Float, std::nullopt, VistaGrade::GradeDB, Qt::AlignRight},
        {FieldType::Integer, std::nullopt, VistaGrade::GradeDB, Qt::AlignRight},
        {FieldType::String, std::nullopt, VistaGrade::GradeDB, Qt::AlignLeft},
        {FieldType::DateTime, std::nullopt, VistaGrade::GradeDB, Qt::AlignLeft},
        {FieldType::Date, std::nullopt, VistaGrade::Tabela, Qt::AlignLeft},
        {FieldType::DateTime, std::nullopt, VistaGrade::Tabela, Qt::AlignRight},
        {FieldType::String, std::nullopt, VistaGrade::Bandas, Qt::AlignRight},
        {FieldType::Boolean, std::nullopt, VistaGrade::Tabela, Qt::AlignLeft},
        {FieldType::String, Qt::AlignLeft, VistaGrade::Tabela, Qt::AlignLeft},
        {FieldType::Float, Qt::AlignHCenter, VistaGrade::GradeDB, Qt::AlignHCenter},
    };
    for (const Caso& c : casos) {
        // Only the type and the alignment are filled in; the other members keep their defaults.
        ColunaGrade coluna;
        coluna.tipo = c.tipo;
        coluna.alinhamento = c.declarado;
        EXPECT_EQ(TF_Listagem5::alinhamentoColuna(coluna, c.vista), c.esperado)
            << int(c.tipo) << " vista " << int(c.vista);
    }
}

TEST_F(ListagemTest, BrowseFormListingIsTitledAndShownInThePreview)
{
    ui::ScopedScriptedDialogs dialogos;
    struct Caso {
        bool segundaGeracao;
        QString titulo;
    };
    for (const Caso& caso : {Caso{false, QStringLiteral("Listagem Notas")}, Caso{true, QStringLiteral("Listagem Notas")}}) {
        QStringList textos;
        // Stays at -1 if the handler never runs, which tells a preview that did not open from one
        // with zero pages.
        int paginas = -1;
        // The preview is opened inside the print function, so the handler is the one place where
        // the test can reach it. It copies out what the checks need. The captured locals outlive
        // the call, because the answer is used up within the same pass.
        dialogos.answerDialog<TF_Preview>([&](TF_Preview& preview) {
            preview.SpeedButton6->click();   // produces and goes to the last page
            paginas = preview.ppViewer1->pageCount();
            // Page 0 is read only if there is one, so an empty document shows up as a failed check
            // below and not as an access out of range.
            if (paginas > 0)
                textos = preview.ppViewer1->document().pages[0].texts();
            return int(QDialog::Accepted);
        });
        if (caso.segundaGeracao)
            imprimeListagem5(&grade, QStringLiteral("Notas"));
        else
            imprimeListagem(&grade, QStringLiteral("Notas"));
        // The print call has returned by now, so the handler's copies are complete.
        EXPECT_EQ(paginas, 1);
        EXPECT_TRUE(textos.contains(caso.titulo)) << textos.join(u'|').toStdString();
    }
    // One run for each generation; the assert also protects the index in the next check.
    ASSERT_EQ(dialogos.dialogsRun().size(), 2u);
    EXPECT_TRUE(dialogos.dialogsRun()[0].answered);

    // a grid without a model prints nothing
    QTableView vazia;
    // Neither the view without a model nor the null grid may open a preview, so the count of runs
    // stays at two.
    imprimeListagem(&vazia, QStringLiteral("Notas"));
    imprimeListagem5(nullptr, QStringLiteral("Notas"));
    EXPECT_EQ(dialogos.dialogsRun().size(), 2u);
}

} // namespace

namespace {

// A listing of either generation saved as a definition after it printed once (its logo loaded) lays
// out the same pages when loaded back over the same rows.
TEST_F(ListagemTest, ListingSavedAsADefinitionLaysOutTheSamePages)
{
    for (const bool segunda : {false, true}) {
        std::unique_ptr<QuadroRelatorio> listagem;
        if (segunda) {
            auto l = std::make_unique<TF_Listagem5>();
            l->fonteLogotipo = logotipoTeste;
            l->CriaRelatorio(&grade);
            listagem = std::move(l);
        } else {
            auto l = std::make_unique<TF_Listagem>();
            l->fonteLogotipo = logotipoTeste;
            l->CriaRelatorio(&grade);
            listagem = std::move(l);
        }
        listagem->setTitulo(QStringLiteral("Listagem Notas de Entrada"));
        // Laid out before saving, both to load the logo and to have the pages for the comparison.
        const report::Document antes = listagem->prepara();
        // By default a report with hooks refuses to be saved, since code can't be written into a
        // definition. LeaveOut saves it without them.
        EXPECT_THROW(listagem->relatorio().toDefinition(), kavro::Error) << "its hooks are code";
        const QByteArray definicao = listagem->relatorio().toDefinition(report::Report::Hooks::LeaveOut);
        auto carregado = report::Report::fromDefinition(definicao, nullptr);
        // The definition holds the layout and not the rows, so the source of the first report is
        // attached before the new layout. The first report stays alive until the comparison is
        // done.
        carregado->setDataSource(listagem->relatorio().dataSource());
        // Saving the loaded report must give the same bytes, so nothing is lost or changed on the
        // way in and out.
        EXPECT_EQ(carregado->toDefinition(), definicao);
        // Compares what is drawn, so a difference in position, text or image fails even if the
        // definitions agree.
        EXPECT_EQ(kavro::test::drawingCommands(carregado->layout()), kavro::test::drawingCommands(antes))
            << (segunda ? "second generation" : "first generation");
    }
}

} // namespace
