#pragma once
// What a band holds. Positions and sizes are millimetres from the band's top left corner.
#include "platform/report/Barcode.h"
#include "platform/report/Context.h"
#include "platform/report/Document.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <vector>

namespace kavro::report {

// A report font: point size, bold, italic; Arial unless told otherwise.
QFont makeFont(double pointSize, bool bold = false, bool italic = false,
               const QString& family = QStringLiteral("Arial"));
QFont defaultFont();

// A computed value a stored definition can name (the others are functions of code).
struct Expression {
    enum class Kind { None, PageNumber, PrintDate, RecordNumber, Aggregate };
    Kind kind = Kind::None;
    // PageNumber: the pattern ("Página %1 de %2"); Aggregate: the aggregate's name.
    QString argument;

    bool isSet() const { return kind != Kind::None; }
    ValueFunction function() const;
};

// A condition on a field of the current row, the form of `printWhen` a definition can hold.
// Equal/NotEqual compare the field's text; Greater/Less compare numbers.
struct FieldTest {
    enum class Op { Equal, NotEqual, Empty, NotEmpty, Greater, Less };
    QString field;                // empty: no condition
    Op op = Op::NotEmpty;
    QString value;

    bool isSet() const { return !field.isEmpty(); }
    bool holds(const Context& ctx) const;
};

class Element {
public:
    virtual ~Element();

    QString name;                 // for hooks that look an element up
    QRectF rect;
    bool visible = true;
    Condition printWhen;          // printed only when it answers true
    FieldTest when;               // and, when set, only when the row passes it

    bool printsFor(const Context& ctx) const
    {
        return visible && (!printWhen || printWhen(ctx)) && (!when.isSet() || when.holds(ctx));
    }
    // The element's height for the current row (stretching texts grow).
    virtual double heightFor(const Context& ctx) const { return rect.height(); }
    // Appends the element's drawing, placed at `origin` (the band's top left corner on the page).
    virtual void draw(const Context& ctx, const QPointF& origin, std::vector<DrawCommand>& out) const = 0;
};

// Fixed text, a field of the current row or a computed value.
class TextElement : public Element {
public:
    QString text;                 // printed when neither `value` nor `field` is set
    QString field;                // value of this field of the current row
    ValueFunction value;          // computed value; takes precedence over `field`
    Expression expression;        // what `value` computes, when it is one a definition can name
    QString displayFormat;        // see formatValue()
    QFont font = defaultFont();
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    QColor color = Qt::black;
    bool wordWrap = false;
    bool stretch = false;         // grows downwards with its lines, and the band with it
    bool clip = true;

    QString textFor(const Context& ctx) const;

    TextElement& setFont(const QFont& f) { font = f; return *this; }
    TextElement& setAlignment(Qt::Alignment a) { alignment = a; return *this; }
    TextElement& setWordWrap(bool on = true) { wordWrap = on; return *this; }
    TextElement& setStretch(bool on = true) { stretch = on; wordWrap = wordWrap || on; return *this; }
    TextElement& setClip(bool on) { clip = on; return *this; }
    TextElement& setColor(const QColor& c) { color = c; return *this; }

    double heightFor(const Context& ctx) const override;
    void draw(const Context& ctx, const QPointF& origin, std::vector<DrawCommand>& out) const override;
};

class LineElement : public Element {
public:
    QLineF line;
    double width = 0.2;
    Qt::PenStyle style = Qt::SolidLine;   // Qt::DotLine for cutting lines
    QColor color = Qt::black;

    void draw(const Context& ctx, const QPointF& origin, std::vector<DrawCommand>& out) const override;
};

class BoxElement : public Element {
public:
    double lineWidth = 0.2;               // 0: no frame
    QColor lineColor = Qt::black;
    QColor fill;                          // invalid: not filled

    void draw(const Context& ctx, const QPointF& origin, std::vector<DrawCommand>& out) const override;
};

class ImageElement : public Element {
public:
    enum class Fit { Stretch, KeepAspect };

    QImage image;                         // a fixed picture (the company logo)
    QString field;                        // or a picture field of the row (image bytes or QImage)
    Fit fit = Fit::Stretch;
    Qt::Alignment alignment = Qt::AlignCenter;   // of a KeepAspect picture in its box

    QImage imageFor(const Context& ctx) const;
    void draw(const Context& ctx, const QPointF& origin, std::vector<DrawCommand>& out) const override;

private:
    mutable QByteArray cachedBytes_;
    mutable QImage cachedImage_;
};

class BarcodeElement : public Element {
public:
    BarcodeType type = BarcodeType::Code128;
    QString data;                         // fixed content
    QString field;                        // or a field of the row
    ValueFunction value;                  // or a computed content
    bool asImage = false;                 // draw a bitmap instead of vector bars
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignCenter;   // of a square symbol (QR code) in its box

    QString dataFor(const Context& ctx) const;
    // An empty content draws nothing; content the type cannot encode throws kavro::Error.
    void draw(const Context& ctx, const QPointF& origin, std::vector<DrawCommand>& out) const override;
};

// A picture from stored bytes (PNG, JPEG, BMP, GIF). Bytes with a short prefix before the
// picture (as some stored logos carry) are read from the picture's own signature. Null when
// nothing can be read.
QImage imageFromBytes(const QByteArray& bytes);

} // namespace kavro::report
