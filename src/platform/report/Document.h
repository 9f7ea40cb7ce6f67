#pragma once
// The laid-out report: pages of drawing commands in millimetres from the paper's top left
// corner. Renderers turn it into PDF, printer pages or images.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <variant>
#include <vector>

namespace kavro::report {

struct TextItem {
    TextItem() = default;
    TextItem(const TextItem&) = default;
    TextItem& operator=(const TextItem&) = default;
    // QFont has no move of its own; its copy shares and cannot throw. Noexcept moves keep a
    // growing command list from copying every item.
    TextItem(TextItem&&) noexcept = default;
    TextItem& operator=(TextItem&&) noexcept = default;

    QRectF rect;                    // the element's box; alignment and clipping refer to it
    QString text;                   // lines separated by "\n" when lineHeight > 0
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    QColor color = Qt::black;
    bool clip = true;               // cut at the box's sides (and bottom, for several lines)
    double lineHeight = 0;          // mm between lines; 0: one line placed by `alignment`
    double firstLineTop = 0;        // mm from rect.top() to the first line (multi-line text)
};

struct LineItem {
    QLineF line;
    double width = 0.2;             // mm
    Qt::PenStyle style = Qt::SolidLine;
    QColor color = Qt::black;
};

struct BoxItem {
    QRectF rect;
    double lineWidth = 0.2;         // mm; 0 draws no frame
    QColor lineColor = Qt::black;
    QColor fill;                    // invalid: not filled
};

// Filled rectangles of one colour: the bars or modules of a bar code.
struct BarsItem {
    std::vector<QRectF> rects;
    QColor color = Qt::black;
};

struct ImageItem {
    QRectF rect;
    QImage image;
    bool smooth = true;             // false keeps hard edges (bar code images)
};

using DrawCommand = std::variant<TextItem, LineItem, BoxItem, BarsItem, ImageItem>;

struct Page {
    Page() = default;
    Page(const Page&) = default;
    Page& operator=(const Page&) = default;
    // Likewise for QPageSize: the pages vector must move its pages, not copy them, when it grows.
    Page(Page&&) noexcept = default;
    Page& operator=(Page&&) noexcept = default;

    QPageSize pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    std::vector<DrawCommand> commands;

    QSizeF sizeMm() const;          // oriented paper size
    // The texts of the page in drawing order (tests, searching).
    QStringList texts() const;
};

struct Document {
    QString title;                  // PDF title, print job name
    std::vector<Page> pages;

    int pageCount() const { return int(pages.size()); }
    bool isEmpty() const { return pages.empty(); }
    // The pages of another document after these (several slips in one print job).
    void append(Document other);
};

} // namespace kavro::report
