/*
 * Shows a document one page at a time, as an image rendered at the current zoom, and prints the
 * whole of it. The page number and the zoom meet in pixelsPerMm(), from which the page's size, the
 * scroll ranges and the rendered image all follow, so a change of page, zoom, dead space or window
 * size has to call updateScrollBars() again. page_ is 0 while there are no pages, and the methods
 * test that before they index the document.
 */
#include "framework/report/ReportViewer.h"

#include "platform/report/PrinterSettings.h"
#include "platform/report/Renderer.h"
#include "platform/ui/DialogService.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace kavro::framework {
namespace {

constexpr int kScrollStep = 20;
// Keeps the scale positive when the window is smaller than its margins: 40 pixels wide with 30 of
// dead space on each side would leave -20.
constexpr double kMinimumPixelsPerMm = 0.05;

} // namespace

ReportViewer::ReportViewer(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("ppViewer1"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    horizontalScrollBar()->setSingleStep(kScrollStep);
    verticalScrollBar()->setSingleStep(kScrollStep);
    QPalette p = viewport()->palette();
    p.setColor(QPalette::Window, QColor(128, 128, 128));
    p.setColor(QPalette::Base, QColor(128, 128, 128));
    viewport()->setPalette(p);
    viewport()->setAutoFillBackground(true);
}

void ReportViewer::setDocument(report::Document document)
{
    document_ = std::move(document);
    produced_ = true;
    // The cache is matched by page and resolution alone, so page 1 of the old document would pass
    // for page 1 of the new one.
    cache_ = QImage();
    cachePage_ = 0;
    page_ = document_.isEmpty() ? 0 : 1;
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
    setStatus(document_.isEmpty() ? QStringLiteral("Nenhuma página")
                                  : QStringLiteral("Página %1 de %2").arg(page_).arg(pageCount()));
    emit pageChanged(page_);
}

void ReportViewer::GotoPage(int page)
{
    // Without pages the clamp below would get the bounds 1 and 0, which std::clamp does not allow.
    if (document_.isEmpty()) {
        emit pageChanged(page_);
        return;
    }
    page = std::clamp(page, 1, pageCount());
    if (page != page_) {
        page_ = page;
        updateScrollBars();
        verticalScrollBar()->setValue(0);
        viewport()->update();
        setStatus(QStringLiteral("Página %1 de %2").arg(page_).arg(pageCount()));
    }
    // Sent even when the page stays the same, so a listener that shows a typed number gets the
    // real one back: 99 in a document of five pages answers 5.
    emit pageChanged(page_);
}

void ReportViewer::FirstPage() { GotoPage(1); }
void ReportViewer::PriorPage() { GotoPage(page_ - 1); }
void ReportViewer::NextPage() { GotoPage(page_ + 1); }
void ReportViewer::LastPage() { GotoPage(pageCount()); }

void ReportViewer::setZoomSetting(ZoomSetting setting)
{
    zoomSetting_ = setting;
    updateScrollBars();
    viewport()->update();
}

void ReportViewer::setZoomPercentage(int percent)
{
    // Stored before the setting changes, because setZoomSetting() fits the scroll bars to the new
    // scale.
    zoomPercentage_ = std::max(1, percent);
    setZoomSetting(ZoomSetting::Percentage);
}

void ReportViewer::setDeadSpace(int pixels)
{
    deadSpace_ = std::max(0, pixels);
    updateScrollBars();
    viewport()->update();
}

double ReportViewer::pixelsPerMm() const
{
    // Without pages the scale is worked out for an A4 sheet.
    const QSizeF paper = page_ > 0 ? document_.pages[std::size_t(page_ - 1)].sizeMm() : QSizeF(210, 297);
    const double byWidth = (viewport()->width() - 2.0 * deadSpace_) / paper.width();
    const double byHeight = (viewport()->height() - 2.0 * deadSpace_) / paper.height();
    double scale = 0;
    switch (zoomSetting_) {
    case ZoomSetting::PageWidth:
        scale = byWidth;
        break;
    case ZoomSetting::WholePage:
        scale = std::min(byWidth, byHeight);
        break;
    case ZoomSetting::Percentage:
        // At 96 dots to the inch, 100% is 96 / 25.4 = 3.78 pixels per millimetre, and an A4 page
        // is 794 pixels wide.
        scale = zoomPercentage_ / 100.0 * logicalDpiX() / 25.4;
        break;
    }
    return std::max(scale, kMinimumPixelsPerMm);
}

QSize ReportViewer::pageSizePx() const
{
    if (page_ <= 0)
        return {};
    const QSizeF paper = document_.pages[std::size_t(page_ - 1)].sizeMm();
    const double scale = pixelsPerMm();
    return {int(std::lround(paper.width() * scale)), int(std::lround(paper.height() * scale))};
}

QPoint ReportViewer::pageOrigin() const
{
    const QSize page = pageSizePx();
    // Centred when there is room to spare, otherwise the dead space is the left margin and the
    // scroll bar moves the page.
    const int x = std::max(deadSpace_, (viewport()->width() - page.width()) / 2);
    return {x - horizontalScrollBar()->value(), deadSpace_ - verticalScrollBar()->value()};
}

void ReportViewer::updateScrollBars()
{
    const QSize page = pageSizePx();
    // The dead space counts on both sides: a page 794 pixels high with 30 of it needs 854, so a
    // view of 600 scrolls from 0 to 254.
    const QSize content = page.isEmpty() ? QSize() : page + QSize(2 * deadSpace_, 2 * deadSpace_);
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, std::max(0, content.height() - view.height()));
    verticalScrollBar()->setPageStep(view.height());
}

QImage ReportViewer::pageImage() const
{
    if (page_ <= 0)
        return {};
    const double dpi = pixelsPerMm() * 25.4;
    // Scrolling repaints with the same page and resolution and reuses the image; the tolerance
    // absorbs rounding in the scale.
    if (cache_.isNull() || cachePage_ != page_ || std::abs(cacheDpi_ - dpi) > 1e-6) {
        cache_ = report::renderPage(document_.pages[std::size_t(page_ - 1)], dpi);
        cachePage_ = page_;
        cacheDpi_ = dpi;
    }
    return cache_;
}

void ReportViewer::paintEvent(QPaintEvent* /*event*/)
{
    if (page_ <= 0)
        return;
    QPainter painter(viewport());
    const QImage image = pageImage();
    const QRect target(pageOrigin(), image.size());
    // The shadow goes first, so that the page covers all but its right and bottom edges.
    painter.fillRect(target.translated(3, 3), QColor(64, 64, 64));
    painter.drawImage(target.topLeft(), image);
    painter.setPen(Qt::black);
    // drawRect() reaches one pixel beyond the rectangle's size, hence the smaller one.
    painter.drawRect(target.adjusted(0, 0, -1, -1));
}

void ReportViewer::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void ReportViewer::scrollContentsBy(int /*dx*/, int /*dy*/)
{
    viewport()->update();
}

void ReportViewer::setStatus(const QString& text)
{
    if (text == status_)
        return;
    // Stored before the signal, as listeners read it back with statusText().
    status_ = text;
    emit statusChanged(status_);
}

void ReportViewer::Print()
{
    if (document_.isEmpty())
        return;
    QPrinter printer(QPrinter::HighResolution);
    // Applied before the dialog is built, so that it opens on the current printer; the choice is
    // kept only once the dialog is accepted.
    report::CurrentPrinter::applyTo(printer);
    printer.setDocName(document_.title);
    QPrintDialog dialog(&printer, window());
    dialog.setObjectName(QStringLiteral("ppPrintDialog"));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(1, pageCount());
    if (ui::dialogs().exec(dialog) != QDialog::Accepted)
        return;
    report::CurrentPrinter::setPrinterName(printer.printerName());
    report::print(document_, printer);
}

} // namespace kavro::framework
