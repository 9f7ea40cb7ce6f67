#pragma once
// A band: a strip of the page with its elements, printed as a whole.
#include "platform/report/Elements.h"

#include <functional>
#include <memory>
#include <vector>

namespace kavro::report {

enum class BandKind {
    Title,          // once, at the top of the first page (under the page header)
    PageHeader,     // top of every page
    ColumnHeader,   // under the page header (and the title) on every page
    GroupHeader,    // when a group's key changes
    Detail,         // once a row; a report may have several, printed in order
    GroupFooter,    // when a group ends
    Summary,        // once, after the last row
    PageFooter,     // bottom of every page
};

class Band {
public:
    explicit Band(BandKind kind, double heightMm = 0);
    Band(Band&&) noexcept = default;
    Band& operator=(Band&&) noexcept = default;

    BandKind kind() const { return kind_; }

    double height = 0;                // mm; grows with stretching texts
    bool visible = true;
    bool newPageBefore = false;       // starts a page, unless the page holds no body band yet
    bool printOnFirstPage = true;     // page header and footer
    bool printOnLastPage = true;      // page footer
    Condition printWhen;
    FieldTest when;                   // and, when set, only when the row passes it
    // Runs each time just before the band prints; may change the band and its elements.
    std::function<void(Band&, const Context&)> beforePrint;

    TextElement& addText(const QRectF& rect, const QString& text);
    TextElement& addField(const QRectF& rect, const QString& field, const QString& displayFormat = {});
    TextElement& addValue(const QRectF& rect, ValueFunction value, const QString& displayFormat = {});
    TextElement& addAggregate(const QRectF& rect, const QString& aggregate, const QString& displayFormat = {});
    // Page numbers: "%1" stands for the page, "%2" for the page count ("Página %1 de %2").
    TextElement& addPageNumber(const QRectF& rect, const QString& pattern = QStringLiteral("%1"));
    // When the report was laid out, in a date mask ("'Emissão: 'dd/mm/yyyy hh:nn").
    TextElement& addPrintDate(const QRectF& rect, const QString& displayFormat = {});
    TextElement& addRecordNumber(const QRectF& rect, const QString& displayFormat = {});
    TextElement& addExpression(const QRectF& rect, const Expression& expression, const QString& displayFormat = {});
    LineElement& addLine(const QPointF& from, const QPointF& to, double widthMm = 0.2);
    BoxElement& addBox(const QRectF& rect, double lineWidthMm = 0.2);
    ImageElement& addImage(const QRectF& rect, const QImage& image);
    ImageElement& addImageField(const QRectF& rect, const QString& field);
    BarcodeElement& addBarcode(const QRectF& rect, BarcodeType type, const QString& data);
    BarcodeElement& addBarcodeField(const QRectF& rect, BarcodeType type, const QString& field);

    // Any element of our own making.
    template <class T>
    T& add(std::unique_ptr<T> element)
    {
        T& ref = *element;
        elements_.push_back(std::move(element));
        return ref;
    }

    const std::vector<std::unique_ptr<Element>>& elements() const { return elements_; }
    Element* element(const QString& name) const;
    template <class T>
    T* find(const QString& name) const { return dynamic_cast<T*>(element(name)); }

    bool printsFor(const Context& ctx) const
    {
        return visible && (!printWhen || printWhen(ctx)) && (!when.isSet() || when.holds(ctx));
    }
    // The declared height, or more when a stretching text needs it.
    double heightFor(const Context& ctx) const;

private:
    BandKind kind_;
    std::vector<std::unique_ptr<Element>> elements_;
};

// Rows with the same key, one after another, form a group; the source must be sorted so.
class Group {
public:
    Group(QString name, ValueFunction key);

    QString name;
    ValueFunction key;
    QString keyField;                 // the field the key reads, when it is one field
    Band header{BandKind::GroupHeader};
    Band footer{BandKind::GroupFooter};
    bool repeatHeader = false;        // the header again at the top of each page the group continues on
    bool keepTogether = false;        // a group that fits on a page is not split when it can move whole
    bool newPageBefore = false;       // each group starts a page
};

} // namespace kavro::report
