/*
 * Turns the elements of a band into drawing commands. Each element first resolves its content from
 * the context, with a computed value before a field and a field before fixed content where it has
 * them, then appends commands moved to the band's origin. An element whose content is empty
 * appends nothing. Heights are asked before drawing, so a stretching text must break its lines the
 * same way in both calls. Pictures and square bar codes share one helper that fits them into their
 * box.
 */
#include "platform/report/Elements.h"

#include "platform/report/DisplayFormat.h"
#include "platform/report/TextMetrics.h"


namespace kavro::report {

QFont makeFont(double pointSize, bool bold, bool italic, const QString& family)
{
    QFont f(family);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

QFont defaultFont()
{
    return makeFont(8);
}

// The returned functions hold copies of the argument, so they stay valid after this Expression
// changes or goes away.
ValueFunction Expression::function() const
{
    switch (kind) {
    case Kind::None:
        return {};
    case Kind::PageNumber: {
        const QString pattern = argument;
        // The page count is asked for only when the pattern shows it, because the layout draws
        // again each element that asked. "Página %1 de %2" on page 3 of 7 gives "Página 3 de 7".
        const bool wantsCount = pattern.contains(QStringLiteral("%2"));
        return [pattern, wantsCount](const Context& ctx) -> QVariant {
            QString s = pattern;
            s.replace(QStringLiteral("%1"), QString::number(ctx.pageNumber()));
            if (wantsCount)
                s.replace(QStringLiteral("%2"), QString::number(ctx.pageCount()));
            return s;
        };
    }
    case Kind::PrintDate:
        return [](const Context& ctx) -> QVariant { return ctx.printedAt(); };
    case Kind::RecordNumber:
        return [](const Context& ctx) -> QVariant { return ctx.recordNumber(); };
    case Kind::Aggregate: {
        const QString name = argument;
        return [name](const Context& ctx) { return ctx.aggregate(name); };
    }
    }
    return {};
}

bool FieldTest::holds(const Context& ctx) const
{
    const QVariant v = ctx.value(field);
    // Null counts as empty text, so Equal with an empty value holds for it.
    const QString text = v.isNull() ? QString() : v.toString();
    switch (op) {
    case Op::Equal:
        return text == value;
    case Op::NotEqual:
        return text != value;
    case Op::Empty:
        return text.trimmed().isEmpty();
    case Op::NotEmpty:
        return !text.trimmed().isEmpty();
    case Op::Greater:
    case Op::Less: {
        bool okField = false;
        bool okValue = false;
        const double a = text.toDouble(&okField);
        const double b = value.toDouble(&okValue);
        // Both sides must be numbers; a null or "abc" passes neither Greater nor Less.
        if (!okField || !okValue)
            return false;
        return op == Op::Greater ? a > b : a < b;
    }
    }
    return false;
}

Element::~Element() = default;

// ---- text

QString TextElement::textFor(const Context& ctx) const
{
    // Computed values carry no field type, so text they return is printed as it is and not parsed
    // as a date or number.
    if (value)
        return formatValue(value(ctx), FieldType::Unknown, displayFormat);
    if (!field.isEmpty())
        return formatValue(ctx.value(field), ctx.fieldType(field), displayFormat);
    return text;
}

namespace {

bool isMultiLine(const TextElement& e, const QString& text)
{
    return e.wordWrap || text.contains(u'\n') || text.contains(u'\r');
}

} // namespace

double TextElement::heightFor(const Context& ctx) const
{
    if (!stretch)
        return rect.height();
    const QString t = textFor(ctx);
    // Must use the same text, font, width and wrapping as draw(), or the band's height would not
    // match the lines drawn. Three lines of 4 mm in a 10 mm box give 12 mm; one line leaves it at
    // 10.
    const auto n = textmetrics::lines(t, font, rect.width(), wordWrap).size();
    return qMax(rect.height(), double(n) * textmetrics::lineHeight(font));
}

void TextElement::draw(const Context& ctx, const QPointF& origin, std::vector<DrawCommand>& out) const
{
    const QString t = textFor(ctx);
    if (t.isEmpty())
        return;
    TextItem item;
    item.rect = rect.translated(origin);
    item.font = font;
    item.alignment = alignment;
    item.color = color;
    item.clip = clip;
    if (isMultiLine(*this, t)) {
        const QStringList lines = textmetrics::lines(t, font, rect.width(), wordWrap);
        item.lineHeight = textmetrics::lineHeight(font);
        const double block = double(lines.size()) * item.lineHeight;
        if (stretch)
            item.rect.setHeight(qMax(rect.height(), block));
        // With a 20 mm box and a 12 mm block the first line starts at 8 mm for bottom and 4 mm for
        // centre alignment. A block taller than the box gives a negative start, above the box.
        if (alignment & Qt::AlignBottom)
            item.firstLineTop = item.rect.height() - block;
        else if (alignment & Qt::AlignVCenter)
            item.firstLineTop = (item.rect.height() - block) / 2;
        item.text = lines.join(u'\n');
    } else {
        // lineHeight stays 0 here, which leaves the placing to `alignment`.
        item.text = t;
    }
    out.emplace_back(std::move(item));
}

// ---- lines and boxes

void LineElement::draw(const Context&, const QPointF& origin, std::vector<DrawCommand>& out) const
{
    out.emplace_back(LineItem{line.translated(origin), width, style, color});
}

void BoxElement::draw(const Context&, const QPointF& origin, std::vector<DrawCommand>& out) const
{
    out.emplace_back(BoxItem{rect.translated(origin), lineWidth, lineColor, fill});
}

// ---- pictures

namespace {

QRectF fitted(const QRectF& box, QSizeF size, Qt::Alignment alignment)
{
    // A size without area has no proportions to keep.
    if (size.isEmpty())
        return box;
    // A 100 x 100 picture in a 40 x 20 box becomes 20 x 20; centred, it starts 10 mm from the
    // left.
    size.scale(box.size(), Qt::KeepAspectRatio);
    double x = box.left();
    double y = box.top();
    if (alignment & Qt::AlignRight)
        x = box.right() - size.width();
    else if (alignment & Qt::AlignHCenter)
        x = box.left() + (box.width() - size.width()) / 2;
    if (alignment & Qt::AlignBottom)
        y = box.bottom() - size.height();
    else if (alignment & Qt::AlignVCenter)
        y = box.top() + (box.height() - size.height()) / 2;
    return QRectF(QPointF(x, y), size);
}

} // namespace

QImage imageFromBytes(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    QImage img = QImage::fromData(bytes);
    if (!img.isNull())
        return img;
    static const QByteArray signatures[] = {QByteArray("\x89PNG", 4), QByteArray("\xFF\xD8\xFF", 3),
                                            QByteArray("GIF8"), QByteArray("BM")};
    // Only a signature starting in the first 512 bytes is looked for.
    const QByteArray head = bytes.left(512);
    for (const QByteArray& sig : signatures) {
        // Starts at 1 because the bytes from offset 0 were tried above. A signature can also occur
        // by chance inside the prefix, so each hit must decode before it is accepted.
        for (qsizetype at = head.indexOf(sig, 1); at > 0; at = head.indexOf(sig, at + 1)) {
            img = QImage::fromData(bytes.mid(at));
            if (!img.isNull())
                return img;
        }
    }
    return {};
}

QImage ImageElement::imageFor(const Context& ctx) const
{
    if (field.isEmpty())
        return image;
    const QVariant v = ctx.value(field);
    if (v.typeId() == QMetaType::QImage)
        return v.value<QImage>();
    const QByteArray bytes = v.toByteArray();
    // Only the last bytes are remembered, so rows repeating one picture decode it once, while
    // alternating pictures are decoded each time.
    if (bytes != cachedBytes_ || bytes.isEmpty()) {
        cachedBytes_ = bytes;
        cachedImage_ = imageFromBytes(bytes);
    }
    return cachedImage_;
}

void ImageElement::draw(const Context& ctx, const QPointF& origin, std::vector<DrawCommand>& out) const
{
    const QImage img = imageFor(ctx);
    if (img.isNull())
        return;
    const QRectF box = rect.translated(origin);
    // The size is in pixels and the box in millimetres, but only the ratio of the sides is used.
    const QRectF target = fit == Fit::KeepAspect ? fitted(box, QSizeF(img.size()), alignment) : box;
    out.emplace_back(ImageItem{target, img, true});
}

// ---- bar codes

QString BarcodeElement::dataFor(const Context& ctx) const
{
    if (value)
        return value(ctx).toString();
    if (!field.isEmpty())
        return ctx.value(field).toString();
    return data;
}

void BarcodeElement::draw(const Context& ctx, const QPointF& origin, std::vector<DrawCommand>& out) const
{
    const QString content = dataFor(ctx).trimmed();
    if (content.isEmpty())
        return;
    const QRectF box = rect.translated(origin);
    // A QR code keeps its proportions; other types are stretched to fill the box in both
    // directions.
    const bool matrix = type == BarcodeType::QrCode;
    if (asImage) {
        const QImage img = barcodeImage(type, content, 4, 200);
        out.emplace_back(ImageItem{matrix ? fitted(box, QSizeF(img.size()), alignment) : box, img, false});
        return;
    }
    const BarcodeSymbol symbol = encodeBarcode(type, content);
    const QRectF target = matrix ? fitted(box, symbol.size, alignment) : box;
    // Factors from the symbol's own units to millimetres: a symbol 95 wide in a 38 mm target gives
    // 0.4, so a bar at 10 lies 4 mm from the left.
    const double sx = target.width() / symbol.size.width();
    const double sy = target.height() / symbol.size.height();
    BarsItem bars;
    bars.color = color;
    bars.rects.reserve(symbol.rects.size());
    for (const QRectF& r : symbol.rects)
        bars.rects.emplace_back(target.left() + r.left() * sx, target.top() + r.top() * sy,
                                r.width() * sx, r.height() * sy);
    out.emplace_back(std::move(bars));
}

} // namespace kavro::report
