/*
 * Turns each page and drawing command into one line of text, in drawing order, so that two layouts
 * can be compared as string lists. Each command variant is tried in turn and written with its
 * geometry and style. Values that draw alike are first brought to one form: alignments get their
 * default flags and images one pixel format.
 */
#include "DrawingCommands.h"

using namespace kavro::report;

namespace kavro::test {

// Missing flags draw as left and top.
static int effective(Qt::Alignment a)
{
    // No flags at all and an explicit left and top both give 33 (1 + 32), so the two compare
    // equal.
    if (!(a & Qt::AlignHorizontal_Mask))
        a |= Qt::AlignLeft;
    if (!(a & Qt::AlignVertical_Mask))
        a |= Qt::AlignTop;
    return int(a);
}

// Every drawing command of a document as a line of text, pictures by their pixels.
QStringList drawingCommands(const Document& doc)
{
    QStringList out;
    // Numbers print with six significant digits: 123.4567 becomes 123.457, so smaller differences
    // do not show.
    auto r = [](const QRectF& x) { return QStringLiteral("%1,%2,%3,%4").arg(x.x()).arg(x.y()).arg(x.width()).arg(x.height()); };
    for (const Page& p : doc.pages) {
        out << QStringLiteral("page %1 %2").arg(p.pageSize.key()).arg(int(p.orientation));
        for (const DrawCommand& c : p.commands) {
            if (const auto* t = std::get_if<TextItem>(&c))
                out << QStringLiteral("text %1 [%2] %3 %4 %5 %6 %7 %8").arg(r(t->rect), t->text, t->font.key())
                           .arg(effective(t->alignment)).arg(t->color.name()).arg(t->clip).arg(t->lineHeight).arg(t->firstLineTop);
            else if (const auto* l = std::get_if<LineItem>(&c))
                out << QStringLiteral("line %1 %2 %3 %4").arg(r(QRectF(l->line.p1(), l->line.p2()))).arg(l->width)
                           .arg(int(l->style)).arg(l->color.name());
            else if (const auto* b = std::get_if<BoxItem>(&c))
                out << QStringLiteral("box %1 %2 %3 %4").arg(r(b->rect)).arg(b->lineWidth).arg(b->lineColor.name(), b->fill.name());
            else if (const auto* bars = std::get_if<BarsItem>(&c)) {
                QStringList rs;
                for (const QRectF& x : bars->rects)
                    rs << r(x);
                out << QStringLiteral("bars %1 %2").arg(bars->color.name(), rs.join(u';'));
            } else if (const auto* i = std::get_if<ImageItem>(&c)) {
                // One common format makes equal pixels hash alike, whatever format each image was
                // stored in.
                const QImage img = i->image.convertToFormat(QImage::Format_ARGB32);
                out << QStringLiteral("image %1 %2 %3").arg(r(i->rect)).arg(img.size().width())
                           .arg(qHashBits(img.constBits(), size_t(img.sizeInBytes())));
            }
        }
    }
    return out;
}

} // namespace kavro::test
