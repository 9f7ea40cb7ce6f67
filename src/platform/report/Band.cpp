/*
 * Fills a band with elements and works out how high it must be. The methods that add something
 * create the element, set its rectangle and its content, and pass it to the add template, which
 * appends it and returns a reference for further settings. That reference survives later additions
 * and a move of the band, because the band holds its elements through pointers.
 */
#include "platform/report/Band.h"

namespace kavro::report {

Band::Band(BandKind kind, double heightMm) : height(heightMm), kind_(kind) {}

TextElement& Band::addText(const QRectF& rect, const QString& text)
{
    auto e = std::make_unique<TextElement>();
    e->rect = rect;
    e->text = text;
    return add(std::move(e));
}

TextElement& Band::addField(const QRectF& rect, const QString& field, const QString& displayFormat)
{
    auto e = std::make_unique<TextElement>();
    e->rect = rect;
    e->field = field;
    e->displayFormat = displayFormat;
    return add(std::move(e));
}

TextElement& Band::addValue(const QRectF& rect, ValueFunction value, const QString& displayFormat)
{
    auto e = std::make_unique<TextElement>();
    e->rect = rect;
    e->value = std::move(value);
    e->displayFormat = displayFormat;
    return add(std::move(e));
}

// Stores the expression twice: as the function that yields the value and as the description it was
// made from. Aggregates, page numbers, print dates and record numbers all come through here, so
// they carry both.
TextElement& Band::addExpression(const QRectF& rect, const Expression& expression, const QString& displayFormat)
{
    TextElement& e = addValue(rect, expression.function(), displayFormat);
    e.expression = expression;
    return e;
}

TextElement& Band::addAggregate(const QRectF& rect, const QString& aggregate, const QString& displayFormat)
{
    return addExpression(rect, {Expression::Kind::Aggregate, aggregate}, displayFormat);
}

// No display format is passed on, since the pattern already lays out the text.
TextElement& Band::addPageNumber(const QRectF& rect, const QString& pattern)
{
    return addExpression(rect, {Expression::Kind::PageNumber, pattern});
}

TextElement& Band::addPrintDate(const QRectF& rect, const QString& displayFormat)
{
    return addExpression(rect, {Expression::Kind::PrintDate, {}}, displayFormat);
}

TextElement& Band::addRecordNumber(const QRectF& rect, const QString& displayFormat)
{
    return addExpression(rect, {Expression::Kind::RecordNumber, {}}, displayFormat);
}

LineElement& Band::addLine(const QPointF& from, const QPointF& to, double widthMm)
{
    auto e = std::make_unique<LineElement>();
    e->line = QLineF(from, to);
    // A line drawn leftwards or upwards would give a rectangle of negative size: from (50,10) to
    // (10,10) the normalized one starts at 10 and is 40 wide. The line itself keeps its direction.
    e->rect = QRectF(from, to).normalized();
    e->width = widthMm;
    return add(std::move(e));
}

BoxElement& Band::addBox(const QRectF& rect, double lineWidthMm)
{
    auto e = std::make_unique<BoxElement>();
    e->rect = rect;
    e->lineWidth = lineWidthMm;
    return add(std::move(e));
}

ImageElement& Band::addImage(const QRectF& rect, const QImage& image)
{
    auto e = std::make_unique<ImageElement>();
    e->rect = rect;
    e->image = image;
    return add(std::move(e));
}

// Only the field's name is set and the image stays unset, the reverse of addImage.
ImageElement& Band::addImageField(const QRectF& rect, const QString& field)
{
    auto e = std::make_unique<ImageElement>();
    e->rect = rect;
    e->field = field;
    return add(std::move(e));
}

BarcodeElement& Band::addBarcode(const QRectF& rect, BarcodeType type, const QString& data)
{
    auto e = std::make_unique<BarcodeElement>();
    e->rect = rect;
    e->type = type;
    e->data = data;
    return add(std::move(e));
}

BarcodeElement& Band::addBarcodeField(const QRectF& rect, BarcodeType type, const QString& field)
{
    auto e = std::make_unique<BarcodeElement>();
    e->rect = rect;
    e->type = type;
    e->field = field;
    return add(std::move(e));
}

// Searches in the order of adding, so the first of several elements with the same name is found.
// The band keeps ownership of the result.
Element* Band::element(const QString& name) const
{
    for (const auto& e : elements_)
        if (e->name == name)
            return e.get();
    return nullptr;
}

double Band::heightFor(const Context& ctx) const
{
    double h = height;
    for (const auto& e : elements_) {
        const auto* text = dynamic_cast<const TextElement*>(e.get());
        // Only stretching texts that print for this row can raise the height; other elements are
        // not looked at. In a band 10 high, such a text at 4 that needs 9 gives 13, and one that
        // needs 5 leaves it at 10.
        if (text && text->stretch && text->printsFor(ctx))
            h = qMax(h, text->rect.top() + text->heightFor(ctx));
    }
    return h;
}

// The underscores mark the parameters here, not members. keyField is not derived from the key and
// stays empty until someone sets it.
Group::Group(QString name_, ValueFunction key_) : name(std::move(name_)), key(std::move(key_)) {}

} // namespace kavro::report
