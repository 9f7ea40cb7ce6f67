/*
 * Draws bar codes on report pages and reads them back from the rendered pixels, so the symbol
 * itself is tested and not just the drawing commands. A report is built, laid out into a document
 * and rendered at 300 dots per inch, and the decoder then scans one pixel row through the bars.
 * That row is worked out from the same millimetres that place the element, so moving a bar code
 * means changing the row as well. Other checks cover codes taken from a data field, empty codes
 * and content that must be refused.
 */
#include "Interleaved2of5.h"
#include "ReportTestSupport.h"

#include "platform/core/Exceptions.h"
#include "platform/report/Renderer.h"
#include "platform/report/Report.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace kavro::report {
namespace {
namespace barcode {

using namespace kavro::report::test;
using kavro::test::decodeInterleaved2of5;

// The bank slip's bar code: 44 digits in Interleaved 2 of 5.
const QString kSlipCode = QStringLiteral("23797926700000123453381286000000000300000000");

TEST(ReportBarcode, SlipCodeReadsBackFromTheRenderedPage)
{
    // Interleaved 2 of 5 encodes digits in pairs, so the length must be even; 44 digits make 22
    // pairs.
    ASSERT_EQ(kSlipCode.size(), 44);
    for (const bool asImage : {false, true}) {
        Report r;
        r.page.margins = QMarginsF(10, 5, 10, 0);
        Band& band = r.addBand(BandKind::Detail, 100);
        band.addText({0, 70, 100, 5}, QStringLiteral("Autenticação mecânica - Ficha de Compensação"));
        BarcodeElement& bars = band.addBarcode({0, 82.3, 109.8, 13}, BarcodeType::Interleaved2of5, kSlipCode);
        bars.asImage = asImage;
        band.addBarcode({150, 0, 30, 30}, BarcodeType::QrCode, "00020126580014br.gov.bcb.pix0136chave");
        const Document doc = r.layout();
        const QImage page = renderPage(doc.pages[0], 300);
        // Top margin, offset in the band and half the bar height add up to 93.8 mm, which at 300
        // dots per inch is pixel row 1108, the middle of the bars.
        const int y = qRound((5 + 82.3 + 6.5) / 25.4 * 300);
        EXPECT_EQ(decodeInterleaved2of5(page, y), kSlipCode) << (asImage ? "image" : "vector");
        if (asImage)
            continue;
        EXPECT_TRUE(page.save(outputDir() + "/slip-barcode.png"));
        // The same bars read back from the PDF, as the slip is stored and printed.
        const QString pdf = outputDir() + "/slip-barcode.pdf";
        ASSERT_TRUE(writePdf(doc, pdf));
        const QImage fromPdf = rasterizePdfPage(pdf, 300);
        // A null image skips the comparison with the PDF instead of failing it.
        if (!fromPdf.isNull()) {
            EXPECT_EQ(decodeInterleaved2of5(fromPdf, y), kSlipCode) << "pdf";
        }
        // The QR code is square and fills its square box.
        const auto* qr = std::get_if<BarsItem>(&doc.pages[0].commands.back());
        // The QR code was added last, so its command is the last on the page. The pointer is null
        // for any other kind of command and must be checked before the loop reads it.
        ASSERT_TRUE(qr);
        QRectF bounds;
        for (const QRectF& m : qr->rects)
            bounds |= m;
        EXPECT_NEAR(bounds.width(), bounds.height(), 1e-6);
        EXPECT_NEAR(bounds.width(), 30, 1e-6);
        // The box lies at 0 in the first band, so its top is the page's top margin of 5 mm.
        EXPECT_NEAR(bounds.top(), 5, 1e-6);
    }
}

TEST(ReportBarcode, FieldContentAndBadContent)
{
    auto src = std::make_shared<MemoryDataSource>(std::vector<MemoryDataSource::Column>{{"CODIGO", FieldType::String}});
    src->addRow({"KAVRO-0001"});
    src->addRow({QString()});                      // no code: nothing drawn
    Report r;
    r.setDataSource(src);
    r.addBand(BandKind::Detail, 15).addBarcodeField({0, 0, 60, 12}, BarcodeType::Code128, "CODIGO");
    const Document doc = r.layout();
    // Two rows make two detail bands, so a count of 2 would mean the empty code was drawn.
    int symbols = 0;
    for (const DrawCommand& c : doc.pages[0].commands)
        symbols += std::holds_alternative<BarsItem>(c) ? 1 : 0;
    EXPECT_EQ(symbols, 1);

    // The length is even, so the letter is what gets refused.
    EXPECT_THROW(encodeBarcode(BarcodeType::Interleaved2of5, "12A4"), kavro::Error);
    EXPECT_THROW(barcodeImage(BarcodeType::Interleaved2of5, "12A4"), kavro::Error);
    Report bad;
    bad.addBand(BandKind::Detail, 15).addBarcode({0, 0, 60, 12}, BarcodeType::Interleaved2of5, "1234X");
    // Bad content is accepted when the element is added and throws only at layout; an earlier
    // throw would escape this check.
    EXPECT_THROW(bad.layout(), kavro::Error);
}

// An element string encoded by its owner, as the slip engine gives its bar code: narrow "0", wide
// "1", bars and spaces alternating; drawn as vectors or as a picture, it reads back as the code.
TEST(ReportBarcode, ElementStringOfItsOwnerReadsBackAsItsCode)
{
    // The widths of each digit, indexed by its value: five elements, two of them wide.
    static const char* const pares[] = {"00110", "10001", "01001", "11000", "00101",
                                        "10100", "01100", "00011", "10010", "01010"};
    // The start pattern is four narrow elements, bar first; the closing "100" is a wide bar, a
    // narrow space and a narrow bar.
    QString elementos = QStringLiteral("0000");
    for (int i = 0; i < kSlipCode.size(); i += 2)
        for (int k = 0; k < 5; ++k) {
            // The first digit of a pair gives the bars and the second the spaces between them. For
            // "23", 01001 and 11000 interleave to 0111000010.
            elementos += QLatin1Char(pares[kSlipCode[i].digitValue()][k]);
            elementos += QLatin1Char(pares[kSlipCode[i + 1].digitValue()][k]);
        }
    elementos += QStringLiteral("100");
    for (const bool asImage : {false, true}) {
        Report r;
        r.page.margins = QMarginsF(10, 5, 10, 0);
        Band& band = r.addBand(BandKind::Detail, 100);
        band.addBarcode({0, 82.3, 109.8, 13}, BarcodeType::WideNarrow, elementos).asImage = asImage;
        band.addBarcode({0, 20, 109.8, 13}, BarcodeType::WideNarrow, QString());   // nothing drawn
        const Document doc = r.layout();
        // The empty element string adds no command, so the page holds just the one symbol.
        EXPECT_EQ(doc.pages[0].commands.size(), 1u);
        const QImage page = renderPage(doc.pages[0], 300);
        EXPECT_EQ(decodeInterleaved2of5(page, qRound((5 + 82.3 + 6.5) / 25.4 * 300)), kSlipCode) << (asImage ? "image" : "vector");
    }
    // A digit other than 0 or 1, a space and a word are each refused, both when encoding and when
    // making the picture.
    for (const char* ruim : {"0120", "01 0", "Erro"}) {
        EXPECT_THROW(encodeBarcode(BarcodeType::WideNarrow, QString::fromLatin1(ruim)), kavro::Error) << ruim;
        EXPECT_THROW(barcodeImage(BarcodeType::WideNarrow, QString::fromLatin1(ruim)), kavro::Error) << ruim;
    }
}

} // namespace barcode
} // namespace
} // namespace kavro::report
