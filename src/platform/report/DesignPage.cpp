/*
 * Draws a definition as a single design page and records where everything landed, so that a point
 * can be traced back to a JSON pointer. designPage() lays the bands out one below the other, each
 * under a caption strip, and fills the draw commands and the areas in the same pass. Elements that
 * read data appear as labels, since no data is bound. The lookups work on those recorded areas, in
 * page millimetres, so the page has to be built again after the definition changes.
 */
#include "platform/report/DesignPage.h"

#include "platform/report/DefinitionEditor.h"
#include "platform/report/Report.h"

namespace kavro::report {

namespace {

const QColor kCaption(0xe8, 0xe8, 0xe8);
const QColor kCaptionText(0x40, 0x40, 0x40);
const QColor kBandEdge(0xa0, 0xa0, 0xa0);

QString caption(const QString& pointer, const DefinitionEditor& editor)
{
    const auto& b = editor.at(pointer);
    if (pointer.startsWith(QLatin1String("/groups/"))) {
        // Sections 0 to 2 of "/groups/0/header" are "/groups/0", the group object that carries the
        // name.
        const QString group = QString::fromStdString(editor.at(pointer.section(u'/', 0, 2))["name"].get<std::string>());
        return (pointer.endsWith(QLatin1String("header")) ? QStringLiteral("groupHeader: ") : QStringLiteral("groupFooter: ")) + group;
    }
    return QString::fromStdString(b["kind"].get<std::string>());
}

// What a text element shows on the design page.
QString designText(const TextElement& t)
{
    // An expression takes precedence over a field, and a field over fixed text. Braces mark
    // computed values and square brackets mark fields.
    if (t.expression.isSet()) {
        switch (t.expression.kind) {
        case Expression::Kind::PageNumber:
            return QStringLiteral("{%1}").arg(t.expression.argument.isEmpty() ? QStringLiteral("página") : t.expression.argument);
        case Expression::Kind::PrintDate:
            return QStringLiteral("{data de emissão}");
        case Expression::Kind::RecordNumber:
            return QStringLiteral("{nº do registro}");
        case Expression::Kind::Aggregate:
            return QStringLiteral("{%1}").arg(t.expression.argument);
        case Expression::Kind::None:
            break;
        }
    }
    if (!t.field.isEmpty())
        return QStringLiteral("[%1]").arg(t.field);
    return t.text;
}

// The outline goes in before the text, and its invalid fill colour leaves the box unfilled.
void placeholder(std::vector<DrawCommand>& out, const QRectF& r, const QString& text)
{
    out.push_back(BoxItem{r, 0.1, kBandEdge, QColor()});
    TextItem t;
    t.rect = r;
    t.text = text;
    t.font = makeFont(6);
    t.alignment = Qt::AlignCenter;
    t.color = kCaptionText;
    out.push_back(std::move(t));
}

} // namespace

QString DesignPage::elementAt(const QPointF& p) const
{
    // Searched backwards so that, where elements overlap, the one added last wins. The half
    // millimetre around each area makes thin lines reachable: a horizontal line at y 20 has no
    // height but is hit from 19.5 to 20.5.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        if (it->rect.adjusted(-0.5, -0.5, 0.5, 0.5).contains(p))
            return it->pointer;
    return {};
}

QString DesignPage::bandAt(const QPointF& p) const
{
    for (const DesignArea& b : bands)
        if (b.rect.adjusted(0, -kDesignCaptionHeight, 0, 0).contains(p))
            return b.pointer;
    return {};
}

// Accepts element and band pointers alike; an unknown pointer gives a null rectangle.
QRectF DesignPage::areaOf(const QString& pointer) const
{
    for (const DesignArea& a : elements)
        if (a.pointer == pointer)
            return a.rect;
    for (const DesignArea& a : bands)
        if (a.pointer == pointer)
            return a.rect;
    return {};
}

DesignPage designPage(const DefinitionEditor& editor)
{
    DesignPage d;
    const auto report = editor.report();
    const QSizeF paper = report->page.paperSizeMm();
    const QMarginsF& m = report->page.margins;
    const double width = report->page.contentWidth();
    // An empty context for the elements that draw themselves.
    const Context nothing;

    double y = m.top();
    auto& out = d.page.commands;
    // Advances the shared y past the caption and then the body, so the calls must follow the order
    // in which the bands are to appear.
    const auto drawBand = [&](const QString& pointer, const Band& band) {
        out.push_back(BoxItem{QRectF(m.left(), y, width, kDesignCaptionHeight), 0, QColor(), kCaption});
        TextItem c;
        c.rect = QRectF(m.left() + 1, y, width - 2, kDesignCaptionHeight);
        c.text = caption(pointer, editor);
        c.font = makeFont(6);
        c.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        c.color = kCaptionText;
        out.push_back(std::move(c));
        y += kDesignCaptionHeight;
        const QRectF body(m.left(), y, width, band.height);
        out.push_back(LineItem{QLineF(body.bottomLeft(), body.bottomRight()), 0.1, Qt::DashLine, kBandEdge});
        d.bands.push_back({pointer, body});
        const QStringList elements = editor.elements(pointer);
        // The report's element i is taken to be the definition's element i; the second bound keeps
        // the index inside the pointer list.
        for (size_t i = 0; i < band.elements().size() && int(i) < elements.size(); ++i) {
            const Element& e = *band.elements()[i];
            const QPointF origin = body.topLeft();
            // Element rectangles are relative to their band; the area recorded for hits is
            // relative to the page.
            QRectF area = e.rect.translated(origin);
            if (const auto* t = dynamic_cast<const TextElement*>(&e)) {
                TextItem item;
                item.rect = area;
                item.text = designText(*t);
                item.font = t->font;
                item.alignment = t->alignment;
                item.color = t->color;
                out.push_back(std::move(item));
            } else if (const auto* l = dynamic_cast<const LineElement*>(&e)) {
                l->draw(nothing, origin, out);
                // The area comes from the end points, normalised because the line may run
                // leftwards or upwards.
                area = QRectF(l->line.p1(), l->line.p2()).normalized().translated(origin);
            } else if (const auto* img = dynamic_cast<const ImageElement*>(&e)) {
                // Only a fixed image can be drawn here; one read from a field, or one that is
                // missing, gets a labelled box.
                if (img->field.isEmpty() && !img->image.isNull())
                    img->draw(nothing, origin, out);
                else
                    placeholder(out, area, QStringLiteral("[%1]").arg(img->field));
            } else if (const auto* bc = dynamic_cast<const BarcodeElement*>(&e)) {
                placeholder(out, area, QStringLiteral("|||| %1").arg(bc->field.isEmpty() ? bc->data : QStringLiteral("[%1]").arg(bc->field)));
            } else {
                e.draw(nothing, origin, out);
            }
            d.elements.push_back({elements[int(i)], area});
        }
        y += band.height;
    };
    // the report keeps its bands in the order of the definition
    const QStringList pointers = editor.bands();
    int at = 0;
    // `at` runs on through both loops: with two bands and one group, the header takes pointer 2
    // and the footer pointer 3, as bands() lists them.
    for (const auto& band : report->bands())
        drawBand(pointers[at++], *band);
    for (const auto& g : report->groups()) {
        drawBand(pointers[at++], g->header);
        drawBand(pointers[at++], g->footer);
    }
    // The page grows when the stacked bands need more than the paper: on a height of 297, bands
    // ending at 350 with a bottom margin of 10 give 360. ExactMatch keeps Qt from replacing the
    // size with a similar standard one.
    d.page.pageSize = QPageSize(QSizeF(paper.width(), std::max(paper.height(), y + m.bottom())), QPageSize::Millimeter,
                                QString(), QPageSize::ExactMatch);
    // Portrait makes Qt use width and height as given above; Landscape would swap them.
    d.page.orientation = QPageLayout::Portrait;
    return d;
}

} // namespace kavro::report
