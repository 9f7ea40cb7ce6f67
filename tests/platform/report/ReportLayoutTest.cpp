/*
 * Lays out small reports built in code and checks the pages: which text lands on which page, at
 * what height in millimetres, and what the totals read. salesRows() makes the rows, while
 * addDocumentDetail() and addClientGroup() add the bands that many tests share. layout() turns
 * these into a Document, whose pages are then searched for text. The expected figures are worked
 * out by hand from the default page and its 10 mm margins, so a change to a band height, a row
 * count or those defaults moves the page breaks.
 */
#include "ReportTestSupport.h"

#include "platform/core/Exceptions.h"
#include "platform/format/DisplayFormat.h"
#include "platform/report/Renderer.h"
#include "platform/report/Report.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kavro::report {
namespace {
namespace reportlayout {

using namespace kavro::report::test;

// Height of the default page in millimetres. Positions are measured from the top of the sheet,
// margin included.
constexpr double kPageBottom = 297.0;

struct ClientRows {
    const char* client;
    int count;
    double value;
};

// CLIENTE, DOCUMENTO ("A-1", "A-2", ...), VALOR
std::shared_ptr<MemoryDataSource> salesRows(std::initializer_list<ClientRows> clients)
{
    // Rows keep the order of the list. Two entries in a row with the same client form one group,
    // but their document numbers start again at 1.
    auto src = std::make_shared<MemoryDataSource>(std::vector<MemoryDataSource::Column>{
        {"CLIENTE", FieldType::String}, {"DOCUMENTO", FieldType::String}, {"VALOR", FieldType::Float}});
    for (const ClientRows& c : clients)
        for (int i = 1; i <= c.count; ++i)
            src->addRow({QString::fromUtf8(c.client), QStringLiteral("%1-%2").arg(c.client).arg(i), c.value});
    return src;
}

Band& addDocumentDetail(Report& r, double height = 5)
{
    Band& d = r.addBand(BandKind::Detail, height);
    d.addField({0, 0, 40, height}, "DOCUMENTO");
    d.addField({150, 0, 40, height}, "VALOR", "#,##0.00").setAlignment(Qt::AlignRight);
    return d;
}

// Both texts are computed by functions that read the current client. For the footer, that must
// still be the client of the group being closed, although the break is found on the next client's
// row.
Group& addClientGroup(Report& r, double header = 5, double footer = 5)
{
    Group& g = r.addGroup("cliente", "CLIENTE");
    g.header.height = header;
    g.header.addValue({0, 0, 100, header}, [](const Context& c) { return "Cliente: " + c.value("CLIENTE").toString(); });
    g.footer.height = footer;
    g.footer.addValue({0, 0, 100, footer}, [](const Context& c) { return "Total do cliente " + c.value("CLIENTE").toString(); });
    return g;
}

// Returns the index, from 0, of the first page with the text, or -1 if no page has it. A missing
// text therefore fails a comparison with a page number instead of crashing.
int pageOf(const Document& doc, const QString& text)
{
    for (int i = 0; i < doc.pageCount(); ++i)
        if (findText(doc.pages[size_t(i)], text))
            return i;
    return -1;
}

TEST(ReportLayout, PaginatesDetailsBetweenHeadersAndFooterOnEveryPage)
{
    Report r;
    r.setDataSource(salesRows({{"A", 100, 1.0}}));
    r.addBand(BandKind::PageHeader, 20).addText({0, 0, 190, 8}, QStringLiteral("Cabeçalho"));
    r.addBand(BandKind::ColumnHeader, 6).addText({0, 0, 40, 6}, QStringLiteral("Documento"));
    addDocumentDetail(r);
    r.addBand(BandKind::PageFooter, 8).addPageNumber({150, 0, 40, 8}, QStringLiteral("Página %1 de %2"));

    const Document doc = r.layout();
    // Body from 36 mm (10 + 20 + 6) to 279 mm (297 - 10 - 8): 48 rows of 5 mm a page.
    ASSERT_EQ(doc.pageCount(), 3);
    QStringList documents;
    for (int p = 0; p < 3; ++p) {
        const Page& page = doc.pages[size_t(p)];
        EXPECT_TRUE(findText(page, QStringLiteral("Cabeçalho")));
        EXPECT_TRUE(findText(page, QStringLiteral("Documento")));
        // The page total is known after the last page is laid out, yet it must already read 3 in
        // the footer of page 1.
        const TextItem* number = findText(page, QStringLiteral("Página %1 de 3").arg(p + 1));
        ASSERT_TRUE(number) << "page " << p + 1;
        EXPECT_DOUBLE_EQ(number->rect.top(), kPageBottom - 10 - 8);
        for (const TextItem* t : textItems(page)) {
            if (!t->text.startsWith(u"A-"))
                continue;
            // The small tolerance absorbs rounding from adding up band heights.
            EXPECT_GE(t->rect.top(), 36.0 - 1e-9);
            EXPECT_LE(t->rect.bottom(), kPageBottom - 18 + 1e-9) << t->text.toStdString();
            documents << t->text;
        }
    }
    // The body is 243 mm high and 48 rows take 240, which leaves 3 mm, too little for another row.
    // Two such pages hold 96 rows and leave 4 for the third.
    EXPECT_EQ(countStartingWith(doc.pages[0], "A-"), 48);
    EXPECT_EQ(countStartingWith(doc.pages[2], "A-"), 4);
    // The list runs over all pages, so a row lost, repeated or out of order at a page break shows
    // up here.
    ASSERT_EQ(documents.size(), 100);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(documents[i], QStringLiteral("A-%1").arg(i + 1));
}

// Checks that a group total goes on over a page break while a page total starts again. Client
// totals are 3,703.68 for A, 6,006.00 for B and 2,000.50 for C, which add up to 11,710.18.
TEST(ReportLayout, GroupAndPageTotalsAcrossAPageBreak)
{
    Report r;
    // The two C entries share a key and must end up in one group, with 0.5 and 2000.0 added
    // together.
    r.setDataSource(salesRows({{"A", 3, 1234.56}, {"B", 60, 100.10}, {"C", 1, 0.5}, {"C", 1, 2000.0}}));
    r.addBand(BandKind::PageHeader, 20);
    Group& g = addClientGroup(r, 7, 7);
    r.addAggregate("TOTAL_CLIENTE", AggregateKind::Sum, "VALOR", AggregateScope::of(g));
    r.addAggregate("ITENS_CLIENTE", AggregateKind::Count, QString(), AggregateScope::of(g));
    r.addAggregate("TOTAL_PAGINA", AggregateKind::Sum, "VALOR", AggregateScope::page());
    r.addAggregate("TOTAL", AggregateKind::Sum, "VALOR");
    r.addAggregate("MAIOR", AggregateKind::Maximum, "VALOR");
    g.footer.addAggregate({110, 0, 20, 7}, "ITENS_CLIENTE");
    g.footer.addAggregate({150, 0, 40, 7}, "TOTAL_CLIENTE", "#,##0.00");
    addDocumentDetail(r);
    Band& summary = r.addBand(BandKind::Summary, 8);
    summary.addAggregate({150, 0, 40, 8}, "TOTAL", "#,##0.00");
    summary.addAggregate({100, 0, 40, 8}, "MAIOR", "#,##0.00");
    r.addBand(BandKind::PageFooter, 8).addAggregate({150, 0, 40, 8}, "TOTAL_PAGINA", "#,##0.00");

    const Document doc = r.layout();
    ASSERT_EQ(doc.pageCount(), 2);
    // Read from the result instead of being fixed, so the page sums below follow wherever the
    // break falls within B.
    const int bOnFirst = countStartingWith(doc.pages[0], "B-");
    ASSERT_GT(bOnFirst, 0);
    ASSERT_LT(bOnFirst, 60);                       // B is split by the page break

    EXPECT_EQ(pageOf(doc, "Total do cliente A"), 0);
    EXPECT_EQ(pageOf(doc, "3.703,68"), 0);
    EXPECT_EQ(pageOf(doc, "Total do cliente B"), 1);
    EXPECT_EQ(pageOf(doc, "6.006,00"), 1);         // all 60 rows of B, from both pages
    EXPECT_EQ(pageOf(doc, "60"), 1);
    EXPECT_EQ(pageOf(doc, "2.000,50"), 1);
    EXPECT_EQ(pageOf(doc, "11.710,18"), 1);
    EXPECT_EQ(pageOf(doc, "2.000,00"), 1);         // the largest value

    // With 42 rows of B on the first page, for example, this is 3,703.68 + 4,204.20 = 7,907.88.
    // The second page then has 18 rows, 1,801.80, and the 2,000.50 of C, which makes 3,802.30.
    const QString firstPageSum = kavro::format::formatFloat("#,##0.00", 3 * 1234.56 + bOnFirst * 100.10);
    const QString secondPageSum = kavro::format::formatFloat("#,##0.00", (60 - bOnFirst) * 100.10 + 2000.5);
    const TextItem* first = findText(doc.pages[0], firstPageSum);
    const TextItem* second = findText(doc.pages[1], secondPageSum);
    ASSERT_TRUE(first) << firstPageSum.toStdString();
    ASSERT_TRUE(second) << secondPageSum.toStdString();
    EXPECT_DOUBLE_EQ(first->rect.top(), kPageBottom - 18);
}

// The city is the same in all three rows, so comparing its key alone would give one group with a
// total of 7. The change of state has to close the inner group as well.
TEST(ReportLayout, NestedGroupBreaksWhenTheOuterKeyChanges)
{
    auto src = std::make_shared<MemoryDataSource>(std::vector<MemoryDataSource::Column>{
        {"UF", FieldType::String}, {"CIDADE", FieldType::String}, {"VALOR", FieldType::Float}});
    src->addRow({"SP", "Campinas", 1.0});
    src->addRow({"SP", "Campinas", 2.0});
    src->addRow({"MG", "Campinas", 4.0});        // same city name, other state
    Report r;
    r.setDataSource(src);
    Group& uf = r.addGroup("uf", "UF");
    Group& cidade = r.addGroup("cidade", "CIDADE");
    r.addAggregate("T", AggregateKind::Sum, "VALOR", AggregateScope::of(cidade));
    // uf is used after a second addGroup(), so adding a group must leave references to earlier
    // ones valid.
    uf.header.height = 5;
    uf.header.addField({0, 0, 20, 5}, "UF");
    cidade.footer.height = 5;
    cidade.footer.addValue({0, 0, 60, 5}, [](const Context& c) {
        return c.value("UF").toString() + "/" + c.value("CIDADE").toString() + " "
            + kavro::format::formatFloat("0.00", c.aggregate("T").toDouble());
    });
    const QStringList texts = r.layout().pages.at(0).texts();
    // The texts also fix the order: the outer header, then the inner footer with 1 + 2 = 3, and
    // then the same for MG with its total started afresh.
    EXPECT_EQ(texts, (QStringList{"SP", "SP/Campinas 3,00", "MG", "MG/Campinas 4,00"}));
}

// With 5 mm rows, 80 of them need 400 mm, so the group has to continue on a second page. The
// repeated header takes up room there and pushes the rows down.
TEST(ReportLayout, GroupHeaderRepeatsOnContinuationPagesWhenAsked)
{
    for (const bool repeat : {true, false}) {
        Report r;
        r.setDataSource(salesRows({{"A", 80, 1.0}}));
        r.addBand(BandKind::PageHeader, 10);
        Group& g = addClientGroup(r);
        g.repeatHeader = repeat;
        addDocumentDetail(r);
        const Document doc = r.layout();
        ASSERT_EQ(doc.pageCount(), 2);
        const TextItem* header = findText(doc.pages[1], "Cliente: A");
        if (!repeat) {
            EXPECT_FALSE(header);
            continue;
        }
        ASSERT_TRUE(header);
        EXPECT_DOUBLE_EQ(header->rect.top(), 20.0);        // right under the page header
        // The first page's row count gives the number of the row that must come next, so no row
        // may be skipped or covered by the header.
        const TextItem* nextRow = findText(doc.pages[1], QStringLiteral("A-%1").arg(countStartingWith(doc.pages[0], "A-") + 1));
        ASSERT_TRUE(nextRow);
        EXPECT_DOUBLE_EQ(nextRow->rect.top(), 25.0);
    }
}

TEST(ReportLayout, KeepTogetherMovesAGroupThatFitsAndSplitsOneThatCannot)
{
    // 277 mm of body a page; a group is its header and footer (5 mm each) and 5 mm rows.
    struct Case {
        int secondGroupRows;
        bool keepTogether;
        int expectedPageOfSecondHeader;
    } cases[] = {
        {20, false, 0},     // 110 mm after A's 210 mm: split
        {20, true, 1},      // fits on a page: moved whole
        {80, true, 0},      // 410 mm never fits: not moved, split as usual
    };
    // A takes 5 + 200 + 5 = 210 mm and leaves 67. B with 20 rows needs 110, so it moves as a whole
    // when asked to. With 80 rows it would not fit on an empty page either, and moving it would
    // just waste the rest of the first page.
    for (const Case& c : cases) {
        Report r;
        r.setDataSource(salesRows({{"A", 40, 1.0}, {"B", c.secondGroupRows, 1.0}}));
        Group& g = addClientGroup(r);
        g.keepTogether = c.keepTogether;
        addDocumentDetail(r);
        const Document doc = r.layout();
        EXPECT_EQ(pageOf(doc, "Cliente: B"), c.expectedPageOfSecondHeader)
            << c.secondGroupRows << " " << c.keepTogether;
        if (c.expectedPageOfSecondHeader == 1) {
            // The header being on the next page is not enough: all the rows must have moved with
            // it.
            EXPECT_EQ(countStartingWith(doc.pages[1], "B-"), c.secondGroupRows);
        }
    }
}

TEST(ReportLayout, GroupHeaderIsNotLeftAloneAtThePageFoot)
{
    Report r;
    r.setDataSource(salesRows({{"A", 52, 1.0}, {"B", 3, 1.0}}));
    addClientGroup(r, 5, 6);
    addDocumentDetail(r);
    // A takes 5 + 52 * 5 + 6 = 271 of 277 mm: B's header would fit, its first row would not.
    const Document doc = r.layout();
    // A header needs room for itself and one row, 10 mm here, but 6 are left. Both must go to the
    // next page although keepTogether is not set.
    EXPECT_EQ(pageOf(doc, "Cliente: B"), 1);
    EXPECT_EQ(pageOf(doc, "B-1"), 1);
}

// Every tenth row has a text too long for the 40 mm column. Line breaks are put into the text
// during layout, so a newline in an item marks a row that has grown.
TEST(ReportLayout, StretchingTextGrowsItsBandAndMovesWhenItDoesNotFit)
{
    const QString longText = QStringLiteral("Observação muito longa que não cabe em uma linha de quarenta milímetros "
                                            "e precisa quebrar em várias linhas dentro da banda");
    auto src = std::make_shared<MemoryDataSource>(std::vector<MemoryDataSource::Column>{{"OBS", FieldType::String}});
    for (int i = 0; i < 40; ++i)
        src->addRow({i % 10 == 9 ? longText : QStringLiteral("curta %1").arg(i)});
    Report r;
    r.setDataSource(src);
    Band& d = r.addBand(BandKind::Detail, 5);
    d.addField({0, 0, 40, 5}, "OBS").setStretch();
    d.addText({50, 0, 10, 5}, "|");

    const Document doc = r.layout();
    const Page& page = doc.pages[0];
    const TextItem* tall = nullptr;
    // Finds the first grown row, which is row 9 and lies well within the first page.
    for (const TextItem* t : textItems(page))
        if (!tall && t->text.contains(u'\n'))
            tall = t;
    ASSERT_TRUE(tall);
    // More than one line break means at least three lines.
    EXPECT_GT(tall->text.count(u'\n'), 1);
    EXPECT_GT(tall->rect.height(), 5.0);
    EXPECT_DOUBLE_EQ(tall->rect.height(), tall->lineHeight * (tall->text.count(u'\n') + 1));
    // simplified() turns line breaks back into spaces, which shows that wrapping lost no words.
    EXPECT_EQ(tall->text.simplified(), longText.simplified());
    // The next row starts under the grown band.
    const TextItem* next = findText(page, "curta 10");
    ASSERT_TRUE(next);
    EXPECT_DOUBLE_EQ(next->rect.top(), tall->rect.bottom());
    // No text runs past the page's body.
    for (const Page& p : doc.pages)
        for (const TextItem* t : textItems(p))
            EXPECT_LE(t->rect.bottom(), kPageBottom - 10 + 1e-9);
}

// No page can hold a 400 mm band, so moving it to a new page does not help. Layout must print it
// there anyway, or it would go on adding pages without end.
TEST(ReportLayout, BandTallerThanAPageTakesAPageOfItsOwn)
{
    Report r;
    r.setDataSource(salesRows({{"A", 3, 1.0}}));
    r.addBand(BandKind::PageHeader, 10).addText({0, 0, 50, 5}, "Topo");
    addDocumentDetail(r, 400);
    const Document doc = r.layout();
    ASSERT_EQ(doc.pageCount(), 3);
    for (int p = 0; p < 3; ++p) {
        EXPECT_TRUE(findText(doc.pages[size_t(p)], "Topo"));
        EXPECT_TRUE(findText(doc.pages[size_t(p)], QStringLiteral("A-%1").arg(p + 1)));
    }
}

// Without rows, the page header and the summary still print, with a total of 0,00 instead of a
// blank, while group and detail bands are left out. With printIfEmpty off, there is no page at
// all.
TEST(ReportLayout, EmptySourcePrintsTheFrameOrNothing)
{
    for (const bool printIfEmpty : {true, false}) {
        Report r;
        r.printIfEmpty = printIfEmpty;
        r.setDataSource(salesRows({}));
        r.addAggregate("TOTAL", AggregateKind::Sum, "VALOR");
        // The group is added before the page header, yet "Topo" is expected first: the kind of a
        // band sets its place, not the order of the calls.
        addClientGroup(r);
        r.addBand(BandKind::PageHeader, 10).addText({0, 0, 50, 5}, "Topo");
        addDocumentDetail(r);
        r.addBand(BandKind::Summary, 5).addAggregate({0, 0, 40, 5}, "TOTAL", "#,##0.00");
        const Document doc = r.layout();
        if (printIfEmpty) {
            ASSERT_EQ(doc.pageCount(), 1);
            EXPECT_EQ(doc.pages[0].texts(), (QStringList{"Topo", "0,00"}));
        } else {
            EXPECT_TRUE(doc.isEmpty());
            QTemporaryDir dir;
            const QString file = dir.filePath("vazio.pdf");
            // An empty document is reported by the return value, and no file may be left behind.
            EXPECT_FALSE(writePdf(doc, file));
            EXPECT_FALSE(QFile::exists(file));
            EXPECT_TRUE(toPdf(doc).isEmpty());
        }
    }
}

// A slip-like report: no rows, areas printed once, two of them optional; the four together
// are taller than the page and push the last area to a second page.
TEST(ReportLayout, WithoutASourceTheBandsPrintOnce)
{
    // With a 5 mm top margin and none below, 292 mm are free. All four areas need 336.3 mm, so the
    // last one moves to a second page. The two that remain in the other case need 197.1 mm and fit
    // on one.
    for (const bool allAreas : {true, false}) {
        Report r;
        r.page.margins = QMarginsF(10, 5, 10, 0);
        Band& receipt = r.addBand(BandKind::Title, 49.5);
        receipt.visible = allAreas;
        receipt.addText({0, 0, 190, 5}, "Comprovante de Entrega");
        r.addBand(BandKind::Detail, 97.1).addText({0, 0, 190, 5}, "Recibo do Pagador");
        // Detail may be added more than once, and the bands print in the order added. A second
        // summary, by contrast, is refused.
        Band& registration = r.addBand(BandKind::Detail, 89.7);
        registration.visible = allAreas;
        registration.addText({0, 0, 190, 5}, "Ficha de Registro");
        r.addBand(BandKind::Summary, 100).addText({0, 0, 190, 5}, "Ficha de Compensação");
        const Document doc = r.layout();
        if (allAreas) {
            ASSERT_EQ(doc.pageCount(), 2);
            EXPECT_EQ(doc.pages[0].texts(), (QStringList{"Comprovante de Entrega", "Recibo do Pagador", "Ficha de Registro"}));
            EXPECT_EQ(doc.pages[1].texts(), QStringList{"Ficha de Compensação"});
            EXPECT_DOUBLE_EQ(findText(doc.pages[1], "Ficha de Compensação")->rect.top(), 5.0);
        } else {
            ASSERT_EQ(doc.pageCount(), 1);
            EXPECT_EQ(doc.pages[0].texts(), (QStringList{"Recibo do Pagador", "Ficha de Compensação"}));
            // The hidden areas must not take up space, so the summary follows directly after the
            // 97.1 mm area.
            EXPECT_DOUBLE_EQ(findText(doc.pages[0], "Ficha de Compensação")->rect.top(), 5.0 + 97.1);
        }
    }
}

TEST(ReportLayout, HooksRunOncePerPrintedBandAndMayChangeIt)
{
    Report r;
    r.setDataSource(salesRows({{"A", 120, 1.0}}));
    int pageHeaders = 0;
    int details = 0;
    Band& header = r.addBand(BandKind::PageHeader, 10);
    // Counts header printings. If layout ran the hook while only measuring, or twice for a page,
    // the count would exceed the page count. The counters are captured by reference and must
    // outlive the call to layout().
    header.beforePrint = [&](Band&, const Context&) { ++pageHeaders; };
    Band& d = addDocumentDetail(r);
    d.addLine({0, 4.8}, {190, 4.8}).name = "separador";
    d.beforePrint = [&](Band& band, const Context& ctx) {
        ++details;
        // Sets the flag both ways for each row, so hiding the line on record 2 cannot carry over
        // to later rows. The name must match the one given to the line above.
        band.element("separador")->visible = ctx.recordNumber() != 2;
    };
    const Document doc = r.layout();
    EXPECT_EQ(pageHeaders, doc.pageCount());
    EXPECT_EQ(details, 120);
    int lines = 0;
    for (const Page& p : doc.pages)
        for (const DrawCommand& c : p.commands)
            lines += std::holds_alternative<LineItem>(c) ? 1 : 0;
    // One line for each of the 120 rows, less the one hidden on record 2.
    EXPECT_EQ(lines, 119);
}

// The first page holds 53 rows and the second 51, which leaves 16 for the third. There is thus a
// first, a middle and a last page to tell apart.
TEST(ReportLayout, PageHeaderAndFooterOnFirstAndLastPage)
{
    Report r;
    r.setDataSource(salesRows({{"A", 120, 1.0}}));
    Band& header = r.addBand(BandKind::PageHeader, 10);
    header.printOnFirstPage = false;
    header.addText({0, 0, 50, 5}, "Topo");
    Band& footer = r.addBand(BandKind::PageFooter, 10);
    footer.printOnLastPage = false;
    footer.addText({0, 0, 50, 5}, "Rodapé");
    addDocumentDetail(r);
    const Document doc = r.layout();
    ASSERT_EQ(doc.pageCount(), 3);
    EXPECT_FALSE(findText(doc.pages[0], "Topo"));
    EXPECT_TRUE(findText(doc.pages[1], "Topo"));
    EXPECT_TRUE(findText(doc.pages[0], QStringLiteral("Rodapé")));
    EXPECT_FALSE(findText(doc.pages[2], QStringLiteral("Rodapé")));
    // A header left out on the first page gives its space back: the first row starts at the 10 mm
    // margin, not at 20.
    EXPECT_EQ(findText(doc.pages[0], "A-1")->rect.top(), 10.0);
}

// A wrong field or total name in an element is found by layout(), not when the element is added.
// Duplicate totals and misplaced bands are refused at once, by the call that adds them.
TEST(ReportLayout, UnknownFieldOrTotalIsAnError)
{
    {
        Report r;
        r.setDataSource(salesRows({{"A", 1, 1.0}}));
        r.addBand(BandKind::Detail, 5).addField({0, 0, 10, 5}, "NAO_EXISTE");
        EXPECT_THROW(r.layout(), kavro::Error);
    }
    {
        Report r;
        r.setDataSource(salesRows({{"A", 1, 1.0}}));
        r.addBand(BandKind::Detail, 5).addAggregate({0, 0, 10, 5}, "NAO_DECLARADO");
        EXPECT_THROW(r.layout(), kavro::Error);
    }
    Report r;
    r.addAggregate("T", AggregateKind::Sum, "VALOR");
    // Names of totals differ by more than case, so "t" clashes with "T".
    EXPECT_THROW(r.addAggregate("t", AggregateKind::Count, "VALOR"), kavro::Error);
    r.addBand(BandKind::Summary, 5);
    EXPECT_THROW(r.addBand(BandKind::Summary, 5), kavro::Error);
    // Group bands belong to a group and come from addGroup(), so adding one on its own is refused.
    EXPECT_THROW(r.addBand(BandKind::GroupHeader, 5), kavro::Error);
}

} // namespace reportlayout
} // namespace
} // namespace kavro::report
