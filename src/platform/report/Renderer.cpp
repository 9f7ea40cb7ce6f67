/*
 * Turns laid-out pages, measured in millimetres, into device output. paintPage() is the common
 * core: it sets up a Mapper for the scale and visits the page's commands in order, so later items
 * cover earlier ones. renderPage(), paintPdf() and print() prepare an image, a PDF writer or a
 * printer and call that core with a matching scale; both writePdf() forms end in paintPdf(), and
 * toPdf() uses the device form. A page's layout has to be set before that page is begun.
 */
#include "platform/report/Renderer.h"

#include "platform/core/Exceptions.h"
#include "platform/core/LargeBuffersHeap.h"
#include "platform/report/TextMetrics.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrinter>

namespace kavro::report {

namespace {

// Sets both the writer's resolution and the scale given to paintPage(); were the two to differ,
// the content would no longer fit the paper size.
constexpr int kPdfResolution = 1200;

// Qt's PDF engine compresses every page through two buffers of ten megabytes that it takes and
// frees again: while documents are written the heap keeps such buffers.
void enterPdfHeap() { enterLargeBuffersHeap(); }
void leavePdfHeap() { leaveLargeBuffersHeap(); }

// Pairs entering and leaving the heap, so that an exception while painting still leaves it.
// Copying is off because a copy would leave twice for one entry.
class PdfHeapScope {
public:
    PdfHeapScope() { enterPdfHeap(); }
    ~PdfHeapScope() { leavePdfHeap(); }
    PdfHeapScope(const PdfHeapScope&) = delete;
    PdfHeapScope& operator=(const PdfHeapScope&) = delete;
};

} // namespace

PdfBatchScope::PdfBatchScope() { enterPdfHeap(); }
PdfBatchScope::~PdfBatchScope() { leavePdfHeap(); }

namespace {

// Zero margins put the origin at the paper's corner, which is where the page's coordinates start.
QPageLayout layoutOf(const Page& page)
{
    return QPageLayout(page.pageSize, page.orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

struct Mapper {
    double scale;
    QPointF map(const QPointF& p) const { return p * scale; }
    QRectF map(const QRectF& r) const { return QRectF(r.topLeft() * scale, r.size() * scale); }
    double map(double mm) const { return mm * scale; }
};

// Scales the font along with the page: at a fontScale of 2, 10 points become 20. A font sized in
// pixels has no point size and is converted first, 16 pixels giving 12 points.
QFont deviceFont(const QFont& font, double fontScale)
{
    QFont f = textmetrics::deviceIndependent(font);
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * fontScale);
    else if (f.pixelSize() > 0)
        f.setPointSizeF(f.pixelSize() * 0.75 * fontScale);   // pixels of a 96 dpi screen
    return f;
}

void paintText(QPainter& painter, const TextItem& item, const Mapper& m, double fontScale)
{
    painter.setFont(deviceFont(item.font, fontScale));
    painter.setPen(item.color);
    const QRectF box = m.map(item.rect);
    // A positive lineHeight marks text already broken into lines; without one the text is drawn as
    // a single line.
    const QStringList lines = item.lineHeight > 0 ? item.text.split(u'\n') : QStringList{item.text};

    // Text wider than its box is cut at the box's sides; lines of a multi-line text that do not
    // fit are cut at its bottom. A single line in a box a little too low is left whole.
    bool clipped = false;
    if (item.clip) {
        // Measured with the scaled font on the painter's own device, so that the widths are in the
        // same pixels as the box.
        const QFontMetricsF fm(painter.font(), painter.device());
        double widest = 0;
        for (const QString& line : lines)
            widest = qMax(widest, fm.horizontalAdvance(line));
        // Half a pixel of tolerance keeps rounding from clipping text that fits.
        const bool tooWide = widest > box.width() + 0.5;
        // A negative firstLineTop means the lines start above the box. Otherwise their bottom
        // decides: three lines of 5 mm from the top need 15 mm, so a box of 12 mm cuts them.
        const bool tooTall = item.lineHeight > 0
            && (item.firstLineTop < 0
                || m.map(item.firstLineTop + item.lineHeight * double(lines.size())) > box.height() + 0.5);
        if (tooWide || tooTall) {
            QRectF area = box;
            // When the text is just too wide, the clip area grows above and below by more than a
            // line, so that it cuts at the sides and leaves tall letters whole.
            if (!tooTall) {
                const double slack = box.height() + fm.height();
                area.adjust(0, -slack, 0, slack);
            }
            painter.save();
            // Intersecting keeps a clip the caller has set, which replacing it would lift until
            // the restore below.
            painter.setClipRect(area, Qt::IntersectClip);
            clipped = true;
        }
    }
    // TextDontClip turns off drawText's own cutting at the rectangle and leaves it to the clip set
    // above.
    const int flags = Qt::TextSingleLine | Qt::TextDontClip;
    if (item.lineHeight <= 0) {
        painter.drawText(box, int(item.alignment) | flags, item.text);
    } else {
        const int horizontal = int(item.alignment & Qt::AlignHorizontal_Mask);
        const double step = m.map(item.lineHeight);
        double top = box.top() + m.map(item.firstLineTop);
        // Lines are placed one by one so that their distance follows the item's lineHeight and not
        // the font's own spacing.
        for (const QString& line : lines) {
            painter.drawText(QRectF(box.left(), top, box.width(), step), horizontal | Qt::AlignTop | flags, line);
            top += step;
        }
    }
    if (clipped)
        painter.restore();
}

QPen penOf(double widthMm, const QColor& color, Qt::PenStyle style, const Mapper& m)
{
    // Thin lines get at least one device pixel: 0.1 mm at 96 dpi would be about 0.38. Flat caps
    // end a line at its end points, without adding half the pen's width.
    QPen pen(color, qMax(1.0, m.map(widthMm)), style, Qt::FlatCap, Qt::MiterJoin);
    return pen;
}

// The visitor for std::visit, with one overload per kind of command; a kind without a fitting
// overload does not compile. It holds references and so must not outlive the painter and the
// mapper.
struct CommandPainter {
    QPainter& painter;
    const Mapper& m;
    double fontScale;

    void operator()(const TextItem& t) const { paintText(painter, t, m, fontScale); }
    void operator()(const LineItem& l) const
    {
        painter.setPen(penOf(l.width, l.color, l.style, m));
        painter.drawLine(QLineF(m.map(l.line.p1()), m.map(l.line.p2())));
    }
    void operator()(const BoxItem& b) const
    {
        painter.setPen(b.lineWidth > 0 ? penOf(b.lineWidth, b.lineColor, Qt::SolidLine, m) : QPen(Qt::NoPen));
        painter.setBrush(b.fill.isValid() ? QBrush(b.fill) : QBrush(Qt::NoBrush));
        painter.drawRect(m.map(b.rect));
        // The brush is put back to none so that this fill does not carry over to later commands.
        painter.setBrush(Qt::NoBrush);
    }
    void operator()(const BarsItem& b) const
    {
        QPainterPath path;
        // With winding fill, rectangles that overlap stay solid; the default odd-even rule would
        // leave holes where two meet.
        path.setFillRule(Qt::WindingFill);
        for (const QRectF& r : b.rects)
            path.addRect(m.map(r));
        painter.save();
        // paintPage() turns antialiasing on; without it the bars keep hard edges instead of grey
        // ones. The save and restore bring it back for the next command.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillPath(path, b.color);
        painter.restore();
    }
    void operator()(const ImageItem& i) const
    {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, i.smooth);
        painter.drawImage(m.map(i.rect), i.image);
        painter.restore();
    }
};

bool paintPdf(const Document& document, QPdfWriter& writer, const QString& target)
{
    if (document.isEmpty())
        return false;
    writer.setResolution(kPdfResolution);
    writer.setTitle(document.title);
    writer.setCreator(QStringLiteral("Kavro Entrada"));
    // The first page's layout must be in place before begin(), which opens that page. Later pages
    // set theirs and then call newPage().
    writer.setPageLayout(layoutOf(document.pages.front()));
    const PdfHeapScope heap;
    QPainter painter;
    if (!painter.begin(&writer))
        throw Error(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(target));
    for (size_t i = 0; i < document.pages.size(); ++i) {
        if (i > 0) {
            writer.setPageLayout(layoutOf(document.pages[i]));
            writer.newPage();
        }
        paintPage(painter, document.pages[i], kPdfResolution / 25.4);
    }
    painter.end();
    return true;
}

} // namespace

void paintPage(QPainter& painter, const Page& page, double pixelsPerMm)
{
    const Mapper m{pixelsPerMm};
    const int deviceDpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    // Point sizes are already scaled by the device's dpi, so the font needs just the remaining
    // factor. A PDF at 1200 dpi gives 1; a 96 dpi widget at twice the size gives 2.
    const double fontScale = pixelsPerMm * 25.4 / double(deviceDpi > 0 ? deviceDpi : 96);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const CommandPainter draw{painter, m, fontScale};
    for (const DrawCommand& command : page.commands)
        std::visit(draw, command);
    painter.restore();
}

QImage renderPage(const Page& page, double dpi)
{
    const QSizeF mm = page.sizeMm();
    const double ppm = dpi / 25.4;
    // A page of 210 x 297 mm at 96 dpi gives 794 x 1123 pixels. The minimum of 1 avoids a null
    // image, which cannot be painted on.
    QImage image(qMax(1, qRound(mm.width() * ppm)), qMax(1, qRound(mm.height() * ppm)), QImage::Format_RGB32);
    const int dotsPerMeter = qRound(dpi / 0.0254);
    // Set before painting, because paintPage() reads the image's dpi to scale the fonts.
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, page, ppm);
    painter.end();
    return image;
}

bool writePdf(const Document& document, const QString& fileName)
{
    // Tested before the file is opened, as opening truncates it: an empty document leaves an
    // existing file untouched.
    if (document.isEmpty())
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(fileName));
    QPdfWriter writer(&file);
    const bool written = paintPdf(document, writer, fileName);
    // Closing flushes what is still buffered, so the error is read after it to catch a failure of
    // that last write.
    file.close();
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(fileName));
    return written;
}

bool writePdf(const Document& document, QIODevice& device)
{
    if (document.isEmpty())
        return false;
    QPdfWriter writer(&device);
    return paintPdf(document, writer, QString());
}

QByteArray toPdf(const Document& document)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writePdf(document, buffer);
    buffer.close();
    return bytes;
}

void print(const Document& document, QPrinter& printer)
{
    if (document.isEmpty())
        return;
    int first = 0;
    int last = document.pageCount() - 1;
    // Printer pages count from 1 and a fromPage() of 0 means no range. With five pages, a range of
    // 2 to 9 becomes the indexes 1 to 4.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = qBound(0, printer.fromPage() - 1, last);
        if (printer.toPage() > 0)
            last = qBound(first, printer.toPage() - 1, last);
    }
    // A printer that makes copies itself gets the pages once. Otherwise the loop below repeats the
    // whole range, so the copies come out in sets.
    const int copies = printer.supportsMultipleCopies() ? 1 : qMax(1, printer.copyCount());
    printer.setDocName(document.title);
    printer.setFullPage(true);
    printer.setPageLayout(layoutOf(document.pages[size_t(first)]));
    QPainter painter;
    if (!painter.begin(&printer))
        throw Error(QStringLiteral("Não foi possível iniciar a impressão."));
    const double ppm = printer.resolution() / 25.4;
    bool started = false;
    for (int copy = 0; copy < copies; ++copy) {
        for (int i = first; i <= last; ++i) {
            const Page& page = document.pages[size_t(i)];
            // The first page is already open after begin(), and newPage() there would give a blank
            // sheet. The flag spans the copies, so the first page of a second copy does start a
            // new sheet.
            if (started) {
                printer.setPageLayout(layoutOf(page));
                printer.newPage();
            }
            paintPage(painter, page, ppm);
            started = true;
        }
    }
    painter.end();
}

} // namespace kavro::report
