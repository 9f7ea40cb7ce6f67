/*
 * Checks what a report looks like once it leaves the layout stage. A Report is laid out into a
 * Document, which then goes through toPdf, writePdf or print and is read back with pdftotext and
 * pdfinfo, or through renderPage into an image whose dark pixels are counted. The tests that read
 * PDFs back skip themselves without the poppler tools; the clipping and unwritable-file tests run
 * without them. Expected texts are worked out from the rows built here, so a change to rows, band
 * heights or formats must be carried over to the patterns.
 */
#include "ReportTestSupport.h"

#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/report/Renderer.h"
#include "platform/report/Report.h"

#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kavro::report {
namespace {
namespace reportpdf {

using namespace kavro::report::test;

// Painting the logo in code spares the tests an image file. Its 292 by 94 pixels (ratio 3.11)
// match the 38.6 by 12.4 mm box of the page header (also 3.11), so the box does not distort it.
QImage sampleLogo()
{
    QImage logo(292, 94, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so the fill must come before any painting.
    logo.fill(QColor(20, 70, 140));
    QPainter p(&logo);
    p.setBrush(QColor(230, 160, 30));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRect(8, 8, 78, 78));
    p.setPen(Qt::white);
    p.setFont(makeFont(28, true));
    p.drawText(QRect(96, 0, 196, 94), Qt::AlignVCenter | Qt::AlignLeft, "KAVRO");
    return logo;
}

// A listing of sales by client: logo, title, column headings, client groups with totals,
// grand total, issue date and "Página X de Y".
std::unique_ptr<Report> salesListing()
{
    auto src = std::make_shared<MemoryDataSource>(std::vector<MemoryDataSource::Column>{
        {"CLIENTE", FieldType::String}, {"DATA", FieldType::Date}, {"DOCUMENTO", FieldType::String},
        {"VALOR", FieldType::Float}});
    // The rows give totals that can be checked by hand: A is 3 x 1234.56 = 3703.68, B is 60 x
    // 100.10 = 6006.00, C is 0.50 + 2000.00 = 2000.50, and together 11710.18. The two C entries
    // are adjacent and must end up in one group with one total. Rows of a client have to stay
    // together for the grouping to work this way.
    const struct {
        const char* client;
        int count;
        double value;
    } clients[] = {{"A", 3, 1234.56}, {"B", 60, 100.10}, {"C", 1, 0.5}, {"C", 1, 2000.0}};
    // Counts rows across all clients, so document numbers do not restart: A-1 to A-3, B-4 to B-63,
    // C-64 and C-65. The date uses n % 28 and so returns to 1 March at the 29th row.
    int n = 0;
    for (const auto& c : clients)
        for (int i = 0; i < c.count; ++i, ++n)
            src->addRow({c.client, QDate(2024, 3, 1).addDays(n % 28), QStringLiteral("%1-%2").arg(c.client).arg(n + 1), c.value});

    auto r = std::make_unique<Report>();
    r->title = QStringLiteral("Relação de vendas");
    r->setDataSource(src);

    Band& header = r->addBand(BandKind::PageHeader, 18);
    header.addImage({0, 0, 38.6, 12.4}, sampleLogo());
    header.addText({60, 2, 130, 8}, r->title).setFont(makeFont(14)).setAlignment(Qt::AlignRight);
    header.addLine({0, 15}, {190, 15}, 0.3);

    Band& columns = r->addBand(BandKind::ColumnHeader, 6);
    const QFont bold = makeFont(8, true);
    columns.addText({0, 0, 30, 6}, "Data").setFont(bold);
    columns.addText({35, 0, 40, 6}, "Documento").setFont(bold);
    columns.addText({150, 0, 40, 6}, "Valor").setFont(bold).setAlignment(Qt::AlignRight);

    Group& g = r->addGroup("cliente", "CLIENTE");
    // Both sums read VALOR. The one scoped to the group starts afresh for each client, while the
    // one without a scope runs over the whole report and feeds the summary band.
    r->addAggregate("TOTAL_CLIENTE", AggregateKind::Sum, "VALOR", AggregateScope::of(g));
    r->addAggregate("TOTAL", AggregateKind::Sum, "VALOR");
    g.header.height = 7;
    g.header.addValue({0, 1, 100, 6}, [](const Context& c) { return "Cliente: " + c.value("CLIENTE").toString(); })
        .setFont(bold);
    g.footer.height = 8;
    g.footer.addLine({120, 0.5}, {190, 0.5});
    g.footer.addValue({60, 1, 80, 6}, [](const Context& c) { return "Total do cliente " + c.value("CLIENTE").toString(); });
    g.footer.addAggregate({150, 1, 40, 6}, "TOTAL_CLIENTE", "#,##0.00").setAlignment(Qt::AlignRight);

    Band& detail = r->addBand(BandKind::Detail, 5);
    detail.addField({0, 0, 30, 5}, "DATA", "dd/mm/yyyy");
    detail.addField({35, 0, 40, 5}, "DOCUMENTO");
    detail.addField({150, 0, 40, 5}, "VALOR", "#,##0.00").setAlignment(Qt::AlignRight);

    Band& summary = r->addBand(BandKind::Summary, 10);
    summary.addBox({110, 1, 80, 7}, 0.3).fill = QColor(235, 235, 235);
    summary.addText({112, 2, 40, 5}, "Total geral").setFont(bold);
    summary.addAggregate({150, 2, 38, 5}, "TOTAL", "#,##0.00").setFont(bold).setAlignment(Qt::AlignRight);

    Band& footer = r->addBand(BandKind::PageFooter, 8);
    footer.addLine({0, 1}, {190, 1});
    footer.addText({0, 2, 50, 5}, "Kavro Entrada");
    // In this format mm is the month and nn the minutes, and the part in single quotes is printed
    // literally.
    footer.addValue({60, 2, 70, 5}, [](const Context& c) { return c.printedAt(); }, "'Emissão: 'dd/mm/yyyy hh:nn");
    footer.addPageNumber({140, 2, 50, 5}, QStringLiteral("Página %1 de %2")).setAlignment(Qt::AlignRight);
    return r;
}

// With the multiline option ^ and $ match at every line of the page text, not just at its ends.
// Patterns join columns with \s+ because the layout mode of pdftotext pads them with a varying
// number of spaces.
bool hasLine(const QString& page, const QString& pattern)
{
    return QRegularExpression(pattern, QRegularExpression::MultilineOption).match(page).hasMatch();
}

TEST(ReportPdf, SalesListingReadsBackFromThePdf)
{
    if (!havePdfTools())
        GTEST_SKIP() << "poppler-utils not installed";
    // The clock is fixed ahead of the layout so that the issue date in the footer can be compared
    // exactly; the format drops the 9 seconds.
    kavro::ScopedWorkstationClock clock(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    const Document doc = salesListing()->layout();
    const QByteArray pdf = toPdf(doc);
    ASSERT_TRUE(pdf.startsWith("%PDF"));

    const QStringList pages = pdfPages(pdf);
    // Must be an ASSERT: the lines below index both pages, and pdfPages returns an empty list on
    // failure.
    ASSERT_EQ(pages.size(), 2);
    const QString& first = pages[0];
    const QString& second = pages[1];
    EXPECT_TRUE(first.contains(QStringLiteral("Relação de vendas")));
    EXPECT_TRUE(hasLine(first, R"(Data\s+Documento\s+Valor)"));
    EXPECT_TRUE(hasLine(first, R"(Cliente: A)"));
    // The first row: n is 0, hence 1 March and number 1, with the value in Brazilian separators.
    EXPECT_TRUE(hasLine(first, R"(01/03/2024\s+A-1\s+1\.234,56)"));
    EXPECT_TRUE(hasLine(first, R"(Total do cliente A\s+3\.703,68)"));
    EXPECT_TRUE(hasLine(first, R"(Kavro Entrada\s+Emissão: 05/03/2024 14:07\s+Página 1 de 2)"));
    EXPECT_TRUE(hasLine(second, R"(Data\s+Documento\s+Valor)"));
    // The client split by the page break totals the rows of both pages.
    EXPECT_TRUE(hasLine(first, R"(B-\d+\s+100,10)"));
    EXPECT_TRUE(hasLine(second, R"(B-\d+\s+100,10)"));
    // Client B has 60 rows of 5 mm, more than one page holds, so its total can only come after the
    // break.
    EXPECT_FALSE(first.contains("Total do cliente B"));
    EXPECT_TRUE(hasLine(second, R"(Total do cliente B\s+6\.006,00)"));
    EXPECT_TRUE(hasLine(second, R"(Total do cliente C\s+2\.000,50)"));
    EXPECT_TRUE(hasLine(second, R"(Total geral\s+11\.710,18)"));
    EXPECT_TRUE(hasLine(second, R"(Página 2 de 2)"));

    // pdfinfo reads from a path, so the bytes go to disk and the file is closed before the title
    // is asked for.
    QFile out(outputDir() + "/listing.pdf");
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(pdf);
    out.close();
    EXPECT_EQ(pdfInfo(out.fileName(), "Title"), QStringLiteral("Relação de vendas"));
    EXPECT_TRUE(renderPage(doc.pages[0], 110).save(outputDir() + "/listing-page1.png"));
}

TEST(ReportPdf, PrinterHonoursThePageRange)
{
    if (!havePdfTools())
        GTEST_SKIP() << "poppler-utils not installed";
    Report r;
    auto src = std::make_shared<MemoryDataSource>(std::vector<MemoryDataSource::Column>{{"N", FieldType::Integer}});
    for (int i = 1; i <= 150; ++i)
        src->addRow({i});
    r.setDataSource(src);
    r.addBand(BandKind::Detail, 5).addField({0, 0, 30, 5}, "N", "000");
    r.addBand(BandKind::PageFooter, 8).addPageNumber({0, 0, 50, 5}, QStringLiteral("Página %1 de %2"));
    const Document doc = r.layout();
    // 150 rows at 53 a page make pages of 53, 53 and 44 rows.
    ASSERT_EQ(doc.pageCount(), 3);

    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("impresso.pdf"));
    // The range picks pages from a finished layout: the PDF holds a single page, yet its footer
    // still says 2 of 3.
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 2);
    print(doc, printer);
    EXPECT_EQ(pdfInfo(printer.outputFileName(), "Pages"), "1");
    QFile f(printer.outputFileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList pages = pdfPages(f.readAll());
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Página 2 de 3")));
    // Rows 54 to 106 (53 rows a page).
    EXPECT_FALSE(hasLine(pages[0], R"(^\s*053\s*$)"));
    EXPECT_TRUE(hasLine(pages[0], R"(^\s*054\s*$)"));
    EXPECT_TRUE(hasLine(pages[0], R"(^\s*106\s*$)"));
    EXPECT_FALSE(hasLine(pages[0], R"(^\s*107\s*$)"));
}

TEST(ReportPdf, PaperSizeAndOrientationPerPage)
{
    if (!havePdfTools())
        GTEST_SKIP() << "poppler-utils not installed";
    // Qt writes the page box in whole points.
    const struct {
        QPageSize size;
        QPageLayout::Orientation orientation;
        const char* points;
    } cases[] = {
        {QPageSize(QPageSize::A4), QPageLayout::Portrait, "595 x 842"},
        {QPageSize(QPageSize::A4), QPageLayout::Landscape, "842 x 595"},
        {QPageSize(QPageSize::Letter), QPageLayout::Portrait, "612 x 792"},
        {QPageSize(QSizeF(100, 50), QPageSize::Millimeter), QPageLayout::Portrait, "283 x 142"},
    };
    // One document of several reports, each page keeping its own paper.
    Document all;
    for (const auto& c : cases) {
        Report r;
        r.page.size = c.size;
        r.page.orientation = c.orientation;
        r.page.margins = QMarginsF(5, 5, 5, 5);
        r.addBand(BandKind::Detail, 10).addText({0, 0, 40, 5}, "Etiqueta");
        all.append(r.layout());
    }
    QTemporaryDir dir;
    const QString file = dir.filePath("paginas.pdf");
    ASSERT_TRUE(writePdf(all, file));
    QProcess info;
    // The last page given here and the bound of the loop below both equal the number of cases; a
    // new case has to raise both.
    info.start("pdfinfo", {"-f", "1", "-l", "4", file});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(hasLine(text, QStringLiteral(R"(^Page\s+%1 size:\s+%2)").arg(i + 1).arg(cases[i].points))) << i + 1;
}

// Dark pixels of a page image inside a rectangle given in millimetres.
int darkPixels(const QImage& image, const QRectF& mm, double dpi)
{
    // Millimetres become pixels by dpi / 25.4, so dpi must be the one the image was rendered with.
    // At 150 dpi, 10 mm falls on pixel 59. The right and bottom edges are excluded, and the
    // rectangle must lie inside the image because pixel() does not accept outside coordinates.
    const double k = dpi / 25.4;
    int n = 0;
    for (int y = qRound(mm.top() * k); y < qRound(mm.bottom() * k); ++y)
        for (int x = qRound(mm.left() * k); x < qRound(mm.right() * k); ++x)
            n += qGray(image.pixel(x, y)) < 160 ? 1 : 0;
    return n;
}

TEST(ReportPdf, TextIsCutAtItsBoxUnlessToldOtherwise)
{
    const QString wide = QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    const QString paragraph = QStringLiteral("linha um linha dois linha três linha quatro linha cinco linha seis");
    // Running both settings keeps the test honest: with clipping off the same areas must contain
    // ink, which proves the texts are really long enough to overflow.
    for (const bool clip : {true, false}) {
        Report r;
        r.page.margins = QMarginsF(0, 0, 0, 0);
        Band& band = r.addBand(BandKind::Detail, 40);
        band.addText({10, 5, 20, 5}, wide).setClip(clip);
        band.addText({10, 20, 20, 7}, paragraph).setWordWrap().setClip(clip);
        const QImage page = renderPage(r.layout().pages[0], 150);
        EXPECT_GT(darkPixels(page, {10, 5, 20, 5}, 150), 0);
        // Right of the first box, and under the second one.
        EXPECT_EQ(darkPixels(page, {31, 4, 40, 7}, 150) == 0, clip);
        EXPECT_EQ(darkPixels(page, {10, 27.5, 20, 10}, 150) == 0, clip);
    }
}

TEST(ReportPdf, UnwritableFileIsAnError)
{
    Report r;
    r.addBand(BandKind::Detail, 10).addText({0, 0, 40, 5}, "x");
    // The directory does not exist, so the file cannot be created; the failure has to arrive as an
    // exception and not as a false result.
    EXPECT_THROW(writePdf(r.layout(), "/nonexistent-dir/relatorio.pdf"), kavro::Error);
}

} // namespace reportpdf
} // namespace
} // namespace kavro::report
