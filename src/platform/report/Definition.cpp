// Stored report definitions: a report as a versioned JSON document.
//
// Members are written in a fixed order and all of them every time, so a definition the program
// wrote reloads and saves to the same bytes and two versions diff cleanly. Loading accepts only
// the members below, of the types below; nothing in a definition runs code: computed values are
// the few expressions of Expression, conditions are FieldTests.
//
// { "version": 1, "title": "", "dataSource": "RBpp_NotaFiscal", "printIfEmpty": true,
//   "page": { "size": "A4" | {"width": mm, "height": mm}, "orientation": "portrait",
//             "margins": {"left", "top", "right", "bottom"} },
//   "groups": [ {"name", "keyField", "repeatHeader", "keepTogether", "newPageBefore",
//                "header": band, "footer": band} ],
//   "aggregates": [ {"name", "kind": "sum|count|average|minimum|maximum", "field",
//                    "scope": "report" | "page" | "group:<name>"} ],
//   "bands": [ band ] }
// band:    {"kind", "height", "visible", "newPageBefore", "printOnFirstPage", "printOnLastPage",
//           "printWhen", "elements": [element]}
// element: {"type": "text|field|computed|line|box|image|barcode", "name", "rect": [x, y, w, h],
//           "visible", "printWhen", ...the type's own members}
// printWhen: null or {"field", "op": "=|<>|empty|notEmpty|>|<", "value"}
#include "platform/report/Report.h"

#include "platform/core/Exceptions.h"
#include "platform/report/NamedSources.h"

#include <QBuffer>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <utility>

namespace kavro::report {

using json = nlohmann::ordered_json;

namespace {

// Written into each saved definition, and the highest version the loader accepts. Anything above
// it is refused, so an older program does not half-read a newer layout.
constexpr int kVersion = 1;

// ---- names of the enumerations, in both directions

template <class E>
using Names = std::vector<std::pair<E, const char*>>;

// One table serves both directions: nameOf() searches it by value when saving and Reader::named()
// by name when loading, so the two cannot drift apart. A value without a row here makes saving
// throw. The static local is built on the first call and shared afterwards.
const Names<BandKind>& bandKinds()
{
    static const Names<BandKind> n{{BandKind::Title, "title"},           {BandKind::PageHeader, "pageHeader"},
                                   {BandKind::ColumnHeader, "columnHeader"}, {BandKind::GroupHeader, "groupHeader"},
                                   {BandKind::Detail, "detail"},         {BandKind::GroupFooter, "groupFooter"},
                                   {BandKind::Summary, "summary"},       {BandKind::PageFooter, "pageFooter"}};
    return n;
}

const Names<AggregateKind>& aggregateKinds()
{
    static const Names<AggregateKind> n{{AggregateKind::Sum, "sum"},
                                        {AggregateKind::Count, "count"},
                                        {AggregateKind::Average, "average"},
                                        {AggregateKind::Minimum, "minimum"},
                                        {AggregateKind::Maximum, "maximum"}};
    return n;
}

// Expression::Kind::None has no name here: an element without an expression is saved as a field or
// plain text, and a definition that spells out "none" is refused as an unknown value.
const Names<Expression::Kind>& expressionKinds()
{
    static const Names<Expression::Kind> n{{Expression::Kind::PageNumber, "pageNumber"},
                                           {Expression::Kind::PrintDate, "printDate"},
                                           {Expression::Kind::RecordNumber, "recordNumber"},
                                           {Expression::Kind::Aggregate, "aggregate"}};
    return n;
}

const Names<FieldTest::Op>& testOps()
{
    static const Names<FieldTest::Op> n{{FieldTest::Op::Equal, "="},        {FieldTest::Op::NotEqual, "<>"},
                                        {FieldTest::Op::Empty, "empty"},    {FieldTest::Op::NotEmpty, "notEmpty"},
                                        {FieldTest::Op::Greater, ">"},      {FieldTest::Op::Less, "<"}};
    return n;
}

const Names<BarcodeType>& symbologies()
{
    static const Names<BarcodeType> n{{BarcodeType::Interleaved2of5, "interleaved2of5"},
                                      {BarcodeType::Code128, "code128"},
                                      {BarcodeType::QrCode, "qrcode"},
                                      {BarcodeType::WideNarrow, "wideNarrow"}};
    return n;
}

// Pen styles beyond these three, such as Qt::DashDotLine, have no name, so saving a line that uses
// one throws instead of changing its look.
const Names<Qt::PenStyle>& penStyles()
{
    static const Names<Qt::PenStyle> n{{Qt::SolidLine, "solid"}, {Qt::DashLine, "dash"}, {Qt::DotLine, "dot"}};
    return n;
}

const Names<int>& horizontalAlignments()
{
    static const Names<int> n{{Qt::AlignLeft, "left"}, {Qt::AlignHCenter, "center"},
                              {Qt::AlignRight, "right"}, {Qt::AlignJustify, "justify"}};
    return n;
}

const Names<int>& verticalAlignments()
{
    static const Names<int> n{{Qt::AlignTop, "top"}, {Qt::AlignVCenter, "center"}, {Qt::AlignBottom, "bottom"}};
    return n;
}

QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

std::string s(const QString& v)
{
    return v.toStdString();
}

// ---- writing

template <class E>
std::string nameOf(const Names<E>& names, E value, const QString& where)
{
    // A linear search is enough for tables of a few rows. Falling off the end means the value has
    // no stored form, and `where` puts the place, such as "bands[0].elements[2]", into the error.
    for (const auto& [v, n] : names)
        if (v == value)
            return n;
    throw Error(QStringLiteral("%1: valor que a definição não representa.").arg(where));
}

// An invalid colour becomes the empty string, which Loader::color() turns back into an invalid
// colour, so a box without fill survives a round trip. Opaque colours take the short form, as
// black "#000000"; black at alpha 128 becomes "#80000000", with alpha first.
json colorJson(const QColor& c)
{
    if (!c.isValid())
        return "";
    return s(c.alpha() == 255 ? c.name(QColor::HexRgb) : c.name(QColor::HexArgb));
}

// No horizontal flag reads as left and no vertical one as top, as Qt draws them.
json alignmentJson(Qt::Alignment a, const QString& where)
{
    // AlignVCenter alone, for example, is saved as left and center. Without a default the masked
    // value would be 0, which neither table holds, and nameOf() would throw.
    if (!(a & Qt::AlignHorizontal_Mask))
        a |= Qt::AlignLeft;
    if (!(a & Qt::AlignVertical_Mask))
        a |= Qt::AlignTop;
    json j;
    j["horizontal"] = nameOf(horizontalAlignments(), int(a & Qt::AlignHorizontal_Mask), where);
    j["vertical"] = nameOf(verticalAlignments(), int(a & Qt::AlignVertical_Mask), where);
    return j;
}

// The code condition is tested first, so a band or element that carries one is refused even if it
// also has a field test; saving just the test would change when it prints. No test at all is saved
// as null.
json conditionJson(const FieldTest& t, bool hasCodeCondition, const QString& where)
{
    if (hasCodeCondition)
        throw Error(QStringLiteral("%1: a condição de impressão é de código e não se grava.").arg(where));
    if (!t.isSet())
        return nullptr;
    json j;
    j["field"] = s(t.field);
    j["op"] = nameOf(testOps(), t.op, where);
    j["value"] = s(t.value);
    return j;
}

json rectJson(const QRectF& r)
{
    return json::array({r.x(), r.y(), r.width(), r.height()});
}

// The pixels are encoded as PNG whatever they were loaded from, then as base64 to fit a JSON
// string. A null image gives an empty string, which the loader reads as no picture.
std::string imageBase64(const QImage& image)
{
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toBase64().toStdString();
}

// Finds the element's type by trying casts, writes the members the types share and then the type's
// own. An element that fits none of the five types throws, as does one whose content comes from
// code.
json elementJson(const Element& e, const QString& where)
{
    json j;
    const auto* text = dynamic_cast<const TextElement*>(&e);
    const auto* line = dynamic_cast<const LineElement*>(&e);
    const auto* box = dynamic_cast<const BoxElement*>(&e);
    const auto* image = dynamic_cast<const ImageElement*>(&e);
    const auto* barcode = dynamic_cast<const BarcodeElement*>(&e);
    if (text) {
        // A computed element may carry a value function next to its expression. The expression
        // alone is enough to rebuild it, so a function is refused just where no expression
        // accounts for it.
        if (text->value && !text->expression.isSet())
            throw Error(QStringLiteral("%1: o valor calculado é de código e não se grava.").arg(where));
        // An expression wins over a field and a field over plain text. The content written further
        // down follows the same order, so the stored type and its member agree.
        j["type"] = text->expression.isSet() ? "computed" : !text->field.isEmpty() ? "field" : "text";
    } else if (line) {
        j["type"] = "line";
    } else if (box) {
        j["type"] = "box";
    } else if (image) {
        j["type"] = "image";
    } else if (barcode) {
        if (barcode->value)
            throw Error(QStringLiteral("%1: o conteúdo do código de barras é de código e não se grava.").arg(where));
        j["type"] = "barcode";
    } else {
        throw Error(QStringLiteral("%1: elemento que a definição não representa.").arg(where));
    }
    j["name"] = s(e.name);
    // A line's place is given by its two end points, and the loader refuses a "rect" on it.
    if (!line)
        j["rect"] = rectJson(e.rect);
    j["visible"] = e.visible;
    j["printWhen"] = conditionJson(e.when, bool(e.printWhen), where);
    if (text) {
        if (text->expression.isSet()) {
            json x;
            x["kind"] = nameOf(expressionKinds(), text->expression.kind, where);
            x["argument"] = s(text->expression.argument);
            j["expression"] = x;
        } else if (!text->field.isEmpty()) {
            j["field"] = s(text->field);
        } else {
            j["text"] = s(text->text);
        }
        j["format"] = s(text->displayFormat);
        json f;
        f["family"] = s(text->font.family());
        f["size"] = text->font.pointSizeF();
        f["bold"] = text->font.bold();
        f["italic"] = text->font.italic();
        j["font"] = f;
        j["alignment"] = alignmentJson(text->alignment, where);
        j["color"] = colorJson(text->color);
        j["wordWrap"] = text->wordWrap;
        j["stretch"] = text->stretch;
        j["clip"] = text->clip;
    } else if (line) {
        j["from"] = json::array({line->line.p1().x(), line->line.p1().y()});
        j["to"] = json::array({line->line.p2().x(), line->line.p2().y()});
        j["width"] = line->width;
        j["style"] = nameOf(penStyles(), line->style, where);
        j["color"] = colorJson(line->color);
    } else if (box) {
        j["lineWidth"] = box->lineWidth;
        j["lineColor"] = colorJson(box->lineColor);
        j["fill"] = colorJson(box->fill);
    } else if (image) {
        j["image"] = imageBase64(image->image);
        j["field"] = s(image->field);
        j["fit"] = image->fit == ImageElement::Fit::KeepAspect ? "keepAspect" : "stretch";
        j["alignment"] = alignmentJson(image->alignment, where);
    } else if (barcode) {
        j["symbology"] = nameOf(symbologies(), barcode->type, where);
        j["data"] = s(barcode->data);
        j["field"] = s(barcode->field);
        j["asImage"] = barcode->asImage;
        j["color"] = colorJson(barcode->color);
        j["alignment"] = alignmentJson(barcode->alignment, where);
    }
    return j;
}

json bandJson(const Band& b, const QString& where, Report::Hooks hooks)
{
    // Hooks::Refuse makes a band with such a routine an error. Otherwise the routine is left out
    // without notice, and a report loaded from the result lacks it until code sets it again.
    if (b.beforePrint && hooks == Report::Hooks::Refuse)
        throw Error(QStringLiteral("%1: a banda tem uma rotina de código antes da impressão e não se grava.").arg(where));
    json j;
    j["kind"] = nameOf(bandKinds(), b.kind(), where);
    j["height"] = b.height;
    j["visible"] = b.visible;
    j["newPageBefore"] = b.newPageBefore;
    j["printOnFirstPage"] = b.printOnFirstPage;
    j["printOnLastPage"] = b.printOnLastPage;
    j["printWhen"] = conditionJson(b.when, bool(b.printWhen), where);
    json elements = json::array();
    int i = 0;
    for (const auto& e : b.elements())
        elements.push_back(elementJson(*e, QStringLiteral("%1.elements[%2]").arg(where).arg(i++)));
    j["elements"] = std::move(elements);
    return j;
}

// ---- reading: every access checks the member's presence, type and place

class Reader {
public:
    // Holds a reference, not a copy, so the parsed document must outlive each Reader made from it;
    // fromDefinition() keeps it for the whole load. `where` is the dotted path used in error
    // messages, empty for the root.
    Reader(const json& j, QString where) : j_(j), where_(std::move(where)) {}

    const QString& where() const { return where_; }
    [[noreturn]] void fail(const QString& what) const
    {
        throw Error(QStringLiteral("Definição de relatório inválida em %1: %2").arg(where_.isEmpty() ? QStringLiteral("(raiz)") : where_, what));
    }

    // Refuses members outside `known`.
    void only(std::initializer_list<const char*> known) const
    {
        // Called before the members are read, this also proves that the value is an object. On a
        // string or a number has() would answer false, and the fallbacks would quietly apply.
        if (!j_.is_object())
            fail(QStringLiteral("esperado um objeto."));
        for (const auto& [key, value] : j_.items()) {
            bool ok = false;
            for (const char* k : known)
                ok = ok || key == k;
            if (!ok)
                fail(QStringLiteral("membro desconhecido \"%1\".").arg(q(key)));
        }
    }

    bool has(const char* key) const { return j_.contains(key); }
    const json& raw(const char* key) const { return j_.at(key); }
    Reader child(const char* key) const { return Reader(j_.at(key), path(key)); }
    // Gives "page" below the root and "page.margins" one level further down; items() adds the
    // index, as in "groups[0]".
    QString path(const char* key) const { return where_.isEmpty() ? QString::fromUtf8(key) : where_ + u'.' + QString::fromUtf8(key); }

    bool boolean(const char* key, bool fallback) const
    {
        if (!has(key))
            return fallback;
        // A present member of the wrong type is an error even though a fallback exists, and JSON
        // null counts as a wrong type. The temporary Reader is there to put the member's own path
        // into the message.
        if (!raw(key).is_boolean())
            Reader(raw(key), path(key)).fail(QStringLiteral("esperado verdadeiro ou falso."));
        return raw(key).get<bool>();
    }
    double number(const char* key, double fallback) const
    {
        if (!has(key))
            return fallback;
        if (!raw(key).is_number())
            Reader(raw(key), path(key)).fail(QStringLiteral("esperado um número."));
        return raw(key).get<double>();
    }
    QString text(const char* key, const QString& fallback = {}) const
    {
        if (!has(key))
            return fallback;
        if (!raw(key).is_string())
            Reader(raw(key), path(key)).fail(QStringLiteral("esperado um texto."));
        return q(raw(key).get<std::string>());
    }
    template <class E>
    E named(const char* key, const Names<E>& names, E fallback) const
    {
        if (!has(key))
            return fallback;
        // text() refuses anything but a string. The comparison is case-sensitive, so "Sum" does
        // not match "sum". A missing member takes the fallback, an unknown name does not.
        const QString v = text(key);
        for (const auto& [value, n] : names)
            if (v == QString::fromUtf8(n))
                return value;
        Reader(raw(key), path(key)).fail(QStringLiteral("valor desconhecido \"%1\".").arg(v));
    }
    std::vector<double> numbers(const char* key, size_t count) const
    {
        const json& a = raw(key);
        // The count must match exactly: a "rect" of three or five numbers is refused, so callers
        // may index the result without further checks.
        if (!a.is_array() || a.size() != count)
            Reader(a, path(key)).fail(QStringLiteral("esperada uma lista de %1 números.").arg(count));
        std::vector<double> out;
        for (const auto& v : a) {
            if (!v.is_number())
                Reader(a, path(key)).fail(QStringLiteral("esperada uma lista de %1 números.").arg(count));
            out.push_back(v.get<double>());
        }
        return out;
    }
    // The items of an array member, each with its place.
    std::vector<Reader> items(const char* key) const
    {
        std::vector<Reader> out;
        // An absent list is the same as an empty one, so a definition may leave out "groups" or
        // "aggregates".
        if (!has(key))
            return out;
        const json& a = raw(key);
        if (!a.is_array())
            Reader(a, path(key)).fail(QStringLiteral("esperada uma lista."));
        for (size_t i = 0; i < a.size(); ++i)
            out.emplace_back(a[i], QStringLiteral("%1[%2]").arg(path(key)).arg(i));
        return out;
    }

private:
    const json& j_;
    QString where_;
};

// Fills a Report from a parsed definition, stopping with an exception at the first thing that does
// not fit. It writes straight into the report, which is then left half filled; fromDefinition()
// owns the report and drops it in that case, so its callers get a complete report or none.
class Loader {
public:
    Loader(Report& report, const DataSource* source) : r_(report), source_(source) {}

    // Order matters: groups come before aggregates because a "group:<name>" scope is resolved
    // against groups already added. Elements in group headers and footers are therefore read
    // before any total exists, which is why the totals they name are checked at the end and not on
    // the spot.
    void load(const Reader& root)
    {
        root.only({"version", "title", "dataSource", "printIfEmpty", "page", "groups", "aggregates", "bands"});
        if (!root.has("version"))
            root.fail(QStringLiteral("falta a versão."));
        const double version = root.number("version", 0);
        // Compared as a double, so 1.5 counts as newer than version 1 rather than being cut to 1.
        // Both range tests run before the cast to int, which therefore sees a value between 1 and
        // kVersion.
        if (version > kVersion)
            root.child("version").fail(
                QStringLiteral("versão %1 é mais nova que a deste programa (%2).").arg(version).arg(kVersion));
        if (version < 1 || version != int(version))
            root.child("version").fail(QStringLiteral("versão inválida."));
        r_.title = root.text("title");
        r_.dataSourceName = root.text("dataSource");
        r_.printIfEmpty = root.boolean("printIfEmpty", true);
        if (root.has("page"))
            page(root.child("page"));
        for (const Reader& g : root.items("groups"))
            group(g);
        for (const Reader& a : root.items("aggregates"))
            aggregate(a);
        for (const Reader& b : root.items("bands")) {
            b.only({"kind", "height", "visible", "newPageBefore", "printOnFirstPage", "printOnLastPage", "printWhen", "elements"});
            // A band without a kind is taken as detail, the one kind that may appear more than
            // once at this level.
            const BandKind kind = b.named("kind", bandKinds(), BandKind::Detail);
            if (kind == BandKind::GroupHeader || kind == BandKind::GroupFooter)
                b.child("kind").fail(QStringLiteral("cabeçalho e rodapé de grupo pertencem ao grupo."));
            if (kind != BandKind::Detail && r_.band(kind))
                b.child("kind").fail(QStringLiteral("banda declarada duas vezes."));
            band(b, r_.addBand(kind, 0), false);
        }
        // Aggregates named by elements exist only once all are read.
        for (const auto& [where, name] : aggregateRefs_)
            if (r_.aggregateIndex(name) < 0)
                throw Error(QStringLiteral("Definição de relatório inválida em %1: total desconhecido \"%2\".").arg(where, name));
    }

private:
    // Compares the name with the bound source's fields without regard to case, in line with how
    // DataSource treats names. With no source, or with an empty name, there is nothing to compare
    // and the check passes; callers that require a field test for emptiness themselves.
    void checkField(const Reader& at, const char* key, const QString& field) const
    {
        if (field.isEmpty() || !source_)
            return;
        for (const QString& n : source_->fieldNames())
            if (n.compare(field, Qt::CaseInsensitive) == 0)
                return;
        Reader(at.raw(key), at.path(key))
            .fail(QStringLiteral("campo desconhecido \"%1\" na fonte \"%2\".").arg(field, r_.dataSourceName));
    }

    void page(const Reader& p)
    {
        p.only({"size", "orientation", "margins"});
        if (p.has("size")) {
            // A string is the key of a standard paper, an object gives millimetres. Any other type
            // ends in the object branch and is refused by its only().
            const json& size = p.raw("size");
            if (size.is_string()) {
                const QString key = p.text("size");
                bool found = false;
                // Qt is asked for the key of one page size id after another until one matches,
                // "A4" for instance. Custom is skipped since its key says nothing about the
                // dimensions; such paper has to come as width and height.
                for (int id = 0; id <= int(QPageSize::LastPageSize) && !found; ++id) {
                    const auto pid = QPageSize::PageSizeId(id);
                    if (pid != QPageSize::Custom && QPageSize::key(pid) == key) {
                        r_.page.size = QPageSize(pid);
                        found = true;
                    }
                }
                if (!found)
                    p.child("size").fail(QStringLiteral("tamanho de papel desconhecido \"%1\".").arg(key));
            } else {
                const Reader s = p.child("size");
                s.only({"width", "height"});
                const double w = s.number("width", 0);
                const double h = s.number("height", 0);
                if (w <= 0 || h <= 0)
                    s.fail(QStringLiteral("largura e altura do papel devem ser positivas."));
                // ExactMatch keeps a size that is merely close to a standard one, such as 209 by
                // 297 mm beside A4, from being snapped to it, which would change both the paper
                // and what is saved next time.
                r_.page.size = QPageSize(QSizeF(w, h), QPageSize::Millimeter, QStringLiteral("Custom"), QPageSize::ExactMatch);
            }
        }
        const QString o = p.text("orientation", QStringLiteral("portrait"));
        if (o == QLatin1String("portrait"))
            r_.page.orientation = QPageLayout::Portrait;
        else if (o == QLatin1String("landscape"))
            r_.page.orientation = QPageLayout::Landscape;
        else
            p.child("orientation").fail(QStringLiteral("valor desconhecido \"%1\".").arg(o));
        if (p.has("margins")) {
            const Reader m = p.child("margins");
            m.only({"left", "top", "right", "bottom"});
            // A side left out counts as 10. Without "margins" at all, the report's own default
            // stays.
            r_.page.margins = QMarginsF(m.number("left", 10), m.number("top", 10), m.number("right", 10), m.number("bottom", 10));
            // Reads each side again with a fallback of 0, so a missing side passes and child() is
            // reached just for one that is present.
            for (const char* k : {"left", "top", "right", "bottom"})
                if (m.number(k, 0) < 0)
                    m.child(k).fail(QStringLiteral("margem negativa."));
        }
    }

    void group(const Reader& g)
    {
        g.only({"name", "keyField", "repeatHeader", "keepTogether", "newPageBefore", "header", "footer"});
        const QString name = g.text("name");
        if (name.isEmpty())
            g.fail(QStringLiteral("grupo sem nome."));
        const QString key = g.text("keyField");
        if (key.isEmpty())
            g.fail(QStringLiteral("grupo sem campo de quebra."));
        checkField(g, "keyField", key);
        Group& group = r_.addGroup(name, key);
        group.repeatHeader = g.boolean("repeatHeader", false);
        group.keepTogether = g.boolean("keepTogether", false);
        group.newPageBefore = g.boolean("newPageBefore", false);
        if (g.has("header"))
            band(g.child("header"), group.header, true);
        if (g.has("footer"))
            band(g.child("footer"), group.footer, true);
    }

    void aggregate(const Reader& a)
    {
        a.only({"name", "kind", "field", "scope"});
        const QString name = a.text("name");
        if (name.isEmpty())
            a.fail(QStringLiteral("total sem nome."));
        if (r_.aggregateIndex(name) >= 0)
            a.child("name").fail(QStringLiteral("total \"%1\" declarado duas vezes.").arg(name));
        const AggregateKind kind = a.named("kind", aggregateKinds(), AggregateKind::Sum);
        const QString field = a.text("field");
        checkField(a, "field", field);
        if (field.isEmpty() && kind != AggregateKind::Count)
            a.fail(QStringLiteral("total sem campo."));
        const QString scope = a.text("scope", QStringLiteral("report"));
        // Left as constructed when the scope is "report", the one accepted value without a branch
        // that sets it.
        AggregateScope sc;
        if (scope == QLatin1String("page")) {
            sc = AggregateScope::page();
        } else if (scope.startsWith(QLatin1String("group:"))) {
            // "group:" is six characters long, so "group:cliente" gives "cliente". The name is
            // matched with its case, against the groups that load() has already added.
            const QString gname = scope.mid(6);
            const Group* found = nullptr;
            for (const auto& g : r_.groups())
                if (g->name == gname)
                    found = g.get();
            if (!found)
                a.child("scope").fail(QStringLiteral("grupo desconhecido \"%1\".").arg(gname));
            sc = AggregateScope::of(*found);
        } else if (scope != QLatin1String("report")) {
            a.child("scope").fail(QStringLiteral("valor desconhecido \"%1\".").arg(scope));
        }
        r_.addAggregate(name, kind, field, sc);
    }

    // A missing "printWhen" and a null one both give an unset test, which is how conditionJson()
    // saves the absence of a condition. Once an object is there it needs a field; the operator
    // falls back to notEmpty, so {"field": "Obs"} is a full condition.
    FieldTest condition(const Reader& owner)
    {
        FieldTest t;
        if (!owner.has("printWhen") || owner.raw("printWhen").is_null())
            return t;
        const Reader c = owner.child("printWhen");
        c.only({"field", "op", "value"});
        t.field = c.text("field");
        if (t.field.isEmpty())
            c.fail(QStringLiteral("condição sem campo."));
        checkField(c, "field", t.field);
        t.op = c.named("op", testOps(), FieldTest::Op::NotEmpty);
        t.value = c.text("value");
        return t;
    }

    // There are three good outcomes: an absent member gives the fallback, an empty string gives an
    // invalid colour meaning none, and other text has to be a colour Qt can parse. Keeping absent
    // and empty apart matters for a box border, which is black by default but can be saved as
    // none.
    QColor color(const Reader& at, const char* key, const QColor& fallback)
    {
        if (!at.has(key))
            return fallback;
        const QString v = at.text(key);
        if (v.isEmpty())
            return QColor();
        const QColor c = QColor::fromString(v);
        if (!c.isValid())
            at.child(key).fail(QStringLiteral("cor inválida \"%1\".").arg(v));
        return c;
    }

    // Each axis falls back by itself: with just "vertical" stored, the horizontal flag of
    // `fallback` is kept. Masking picks out one axis, so the two halves can be joined with OR.
    Qt::Alignment alignment(const Reader& at, Qt::Alignment fallback)
    {
        if (!at.has("alignment"))
            return fallback;
        const Reader a = at.child("alignment");
        a.only({"horizontal", "vertical"});
        const int h = a.named("horizontal", horizontalAlignments(), int(fallback & Qt::AlignHorizontal_Mask));
        const int v = a.named("vertical", verticalAlignments(), int(fallback & Qt::AlignVertical_Mask));
        return Qt::Alignment(h | v);
    }

    // Serves both top-level and group bands. In a group a "kind" is refused, because the place as
    // header or footer already fixes it; for a top-level band load() has checked the members
    // before the call. Absent members give a visible band of height 0 that may print on the first
    // and last pages.
    void band(const Reader& b, Band& band, bool ofGroup)
    {
        if (ofGroup)
            b.only({"height", "visible", "newPageBefore", "printOnFirstPage", "printOnLastPage", "printWhen", "elements"});
        band.height = b.number("height", 0);
        if (band.height < 0)
            b.child("height").fail(QStringLiteral("altura negativa."));
        band.visible = b.boolean("visible", true);
        band.newPageBefore = b.boolean("newPageBefore", false);
        band.printOnFirstPage = b.boolean("printOnFirstPage", true);
        band.printOnLastPage = b.boolean("printOnLastPage", true);
        band.when = condition(b);
        for (const Reader& e : b.items("elements"))
            element(e, band);
    }

    // The list holds x, y, width and height, as rectJson() writes them. A width or height of 0 is
    // accepted, and x and y may be negative.
    QRectF rect(const Reader& e)
    {
        if (!e.has("rect"))
            e.fail(QStringLiteral("falta o retângulo."));
        const auto v = e.numbers("rect", 4);
        if (v[2] < 0 || v[3] < 0)
            e.child("rect").fail(QStringLiteral("largura e altura não podem ser negativas."));
        return QRectF(v[0], v[1], v[2], v[3]);
    }

    // Builds one element in three steps: the type picks the permitted members, the band creates
    // the element and its own members are set, then the members shared by all types are filled in
    // through `made`. Each branch sets `made` or throws, so it is not null at the end.
    void element(const Reader& e, Band& band)
    {
        const QString type = e.text("type");
        Element* made = nullptr;
        if (type == QLatin1String("text") || type == QLatin1String("field") || type == QLatin1String("computed")) {
            // The three text types share one member list; the type alone decides which of "text",
            // "field" or "expression" gives the content.
            e.only({"type", "name", "rect", "visible", "printWhen", "text", "field", "expression", "format", "font",
                    "alignment", "color", "wordWrap", "stretch", "clip"});
            const QRectF r = rect(e);
            TextElement* t = nullptr;
            if (type == QLatin1String("computed")) {
                if (!e.has("expression"))
                    e.fail(QStringLiteral("falta a expressão."));
                const Reader x = e.child("expression");
                x.only({"kind", "argument"});
                if (!x.has("kind"))
                    x.fail(QStringLiteral("falta o tipo da expressão."));
                // None is just a formal fallback: the kind's presence was checked above and the
                // name table does not hold None, so an expression built here has a real kind.
                Expression ex{x.named("kind", expressionKinds(), Expression::Kind::None), x.text("argument")};
                // When this element sits in a group band the totals have not been read yet, so the
                // name is noted with its place and checked at the end of load().
                if (ex.kind == Expression::Kind::Aggregate)
                    aggregateRefs_.emplace_back(x.path("argument"), ex.argument);
                t = &band.addExpression(r, ex);
            } else if (type == QLatin1String("field")) {
                const QString field = e.text("field");
                if (field.isEmpty())
                    e.fail(QStringLiteral("falta o campo."));
                checkField(e, "field", field);
                t = &band.addField(r, field);
            } else {
                t = &band.addText(r, e.text("text"));
            }
            t->displayFormat = e.text("format");
            if (e.has("font")) {
                const Reader f = e.child("font");
                f.only({"family", "size", "bold", "italic"});
                const double size = f.number("size", 8);
                if (size <= 0)
                    f.child("size").fail(QStringLiteral("tamanho de fonte deve ser positivo."));
                t->font = makeFont(size, f.boolean("bold", false), f.boolean("italic", false),
                                   f.text("family", QStringLiteral("Arial")));
            }
            // The current value is passed as the fallback, so an absent member keeps what the
            // band's add method set.
            t->alignment = alignment(e, t->alignment);
            t->color = color(e, "color", t->color);
            t->wordWrap = e.boolean("wordWrap", false);
            t->stretch = e.boolean("stretch", false);
            t->clip = e.boolean("clip", true);
            made = t;
        } else if (type == QLatin1String("line")) {
            e.only({"type", "name", "visible", "printWhen", "from", "to", "width", "style", "color"});
            const auto from = e.numbers("from", 2);
            const auto to = e.numbers("to", 2);
            LineElement& l = band.addLine({from[0], from[1]}, {to[0], to[1]}, e.number("width", 0.2));
            if (l.width < 0)
                e.child("width").fail(QStringLiteral("espessura negativa."));
            l.style = e.named("style", penStyles(), Qt::SolidLine);
            l.color = color(e, "color", Qt::black);
            made = &l;
        } else if (type == QLatin1String("box")) {
            e.only({"type", "name", "rect", "visible", "printWhen", "lineWidth", "lineColor", "fill"});
            BoxElement& b = band.addBox(rect(e), e.number("lineWidth", 0.2));
            if (b.lineWidth < 0)
                e.child("lineWidth").fail(QStringLiteral("espessura negativa."));
            b.lineColor = color(e, "lineColor", Qt::black);
            b.fill = color(e, "fill", QColor());
            made = &b;
        } else if (type == QLatin1String("image")) {
            e.only({"type", "name", "rect", "visible", "printWhen", "image", "field", "fit", "alignment"});
            const QRectF r = rect(e);
            const QString field = e.text("field");
            checkField(e, "field", field);
            QImage picture;
            const QString data = e.text("image");
            if (!data.isEmpty()) {
                // Decoding gives up on a bad character instead of skipping it. Broken base64
                // leaves `picture` null, so the null test below covers the decoding as well as the
                // reading of the image.
                const auto decoded = QByteArray::fromBase64Encoding(data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
                if (decoded)
                    picture = imageFromBytes(*decoded);
                if (picture.isNull())
                    e.child("image").fail(QStringLiteral("a imagem não pôde ser lida."));
            }
            ImageElement& i = field.isEmpty() ? band.addImage(r, picture) : band.addImageField(r, field);
            // Set again so that an element with a field keeps a stored picture too.
            // addImageField() receives the field alone, and without this line the picture would be
            // lost on the next save.
            i.image = picture;
            const QString fit = e.text("fit", QStringLiteral("stretch"));
            if (fit == QLatin1String("keepAspect"))
                i.fit = ImageElement::Fit::KeepAspect;
            else if (fit != QLatin1String("stretch"))
                e.child("fit").fail(QStringLiteral("valor desconhecido \"%1\".").arg(fit));
            i.alignment = alignment(e, i.alignment);
            made = &i;
        } else if (type == QLatin1String("barcode")) {
            e.only({"type", "name", "rect", "visible", "printWhen", "symbology", "data", "field", "asImage", "color", "alignment"});
            const QRectF r = rect(e);
            const BarcodeType symbology = e.named("symbology", symbologies(), BarcodeType::Code128);
            const QString field = e.text("field");
            checkField(e, "field", field);
            // A bad stored string is caught on loading rather than when the symbol is encoded.
            // Empty data passes, which an element filled from a field relies on; the field's
            // values are not looked at here.
            if (symbology == BarcodeType::WideNarrow) {
                const QString elements = e.text("data");
                if (std::any_of(elements.cbegin(), elements.cend(), [](QChar c) { return c != u'0' && c != u'1'; }))
                    e.child("data").fail(QStringLiteral("o código de barras de elementos aceita só 0 e 1."));
            }
            BarcodeElement& bc = field.isEmpty() ? band.addBarcode(r, symbology, e.text("data"))
                                                 : band.addBarcodeField(r, symbology, field);
            // As with images, fixed data is kept beside a field, since addBarcodeField() does not
            // take it.
            bc.data = e.text("data");
            bc.asImage = e.boolean("asImage", false);
            bc.color = color(e, "color", Qt::black);
            bc.alignment = alignment(e, bc.alignment);
            made = &bc;
        } else {
            e.fail(type.isEmpty() ? QStringLiteral("falta o tipo do elemento.")
                                  : QStringLiteral("tipo de elemento desconhecido \"%1\".").arg(type));
        }
        made->name = e.text("name");
        made->visible = e.boolean("visible", true);
        made->when = condition(e);
    }

    Report& r_;
    // Null when the definition names no source or no sources were given; field names then go
    // unchecked.
    const DataSource* source_;
    std::vector<std::pair<QString, QString>> aggregateRefs_;
};

} // namespace

// Builds the document member by member; ordered_json keeps them as inserted, so moving an
// assignment changes the saved bytes. Content that lives in code throws instead of being dropped,
// apart from band routines when `hooks` permits it.
QByteArray Report::toDefinition(Hooks hooks) const
{
    json j;
    j["version"] = kVersion;
    j["title"] = s(title);
    j["dataSource"] = s(dataSourceName);
    j["printIfEmpty"] = printIfEmpty;
    json p;
    // A custom size has no key that would tell its dimensions, so its millimetres are written; a
    // standard one is saved by key, which Loader::page() resolves.
    if (page.size.id() == QPageSize::Custom) {
        const QSizeF mm = page.size.size(QPageSize::Millimeter);
        json size;
        size["width"] = mm.width();
        size["height"] = mm.height();
        p["size"] = size;
    } else {
        p["size"] = s(QPageSize::key(page.size.id()));
    }
    p["orientation"] = page.orientation == QPageLayout::Landscape ? "landscape" : "portrait";
    json m;
    m["left"] = page.margins.left();
    m["top"] = page.margins.top();
    m["right"] = page.margins.right();
    m["bottom"] = page.margins.bottom();
    p["margins"] = m;
    j["page"] = p;

    json groups = json::array();
    for (size_t i = 0; i < groups_.size(); ++i) {
        const Group& g = *groups_[i];
        const QString where = QStringLiteral("groups[%1]").arg(i);
        // A group without a key field breaks by code, which has no stored form; the loader would
        // refuse an empty "keyField" as well.
        if (g.keyField.isEmpty())
            throw Error(QStringLiteral("%1: a quebra do grupo é de código e não se grava.").arg(where));
        json gj;
        gj["name"] = s(g.name);
        gj["keyField"] = s(g.keyField);
        gj["repeatHeader"] = g.repeatHeader;
        gj["keepTogether"] = g.keepTogether;
        gj["newPageBefore"] = g.newPageBefore;
        json header = bandJson(g.header, where + QStringLiteral(".header"), hooks);
        json footer = bandJson(g.footer, where + QStringLiteral(".footer"), hooks);
        // bandJson() writes a kind for any band, but in a group the member name says it already
        // and Loader::band() refuses it there.
        header.erase("kind");
        footer.erase("kind");
        gj["header"] = std::move(header);
        gj["footer"] = std::move(footer);
        groups.push_back(std::move(gj));
    }
    j["groups"] = std::move(groups);

    json aggregates = json::array();
    for (size_t i = 0; i < aggregates_.size(); ++i) {
        const Aggregate& a = aggregates_[i];
        const QString where = QStringLiteral("aggregates[%1]").arg(i);
        // A value function is acceptable when a field is set, since loading rebuilds the total
        // from the field. A count with neither is saved with an empty field, which the loader
        // accepts for that kind.
        if (a.value && a.field.isEmpty())
            throw Error(QStringLiteral("%1: o valor do total é de código e não se grava.").arg(where));
        json aj;
        aj["name"] = s(a.name);
        aj["kind"] = nameOf(aggregateKinds(), a.kind, where);
        aj["field"] = s(a.field);
        switch (a.scope.kind) {
        case AggregateScope::Kind::Report:
            aj["scope"] = "report";
            break;
        case AggregateScope::Kind::Page:
            aj["scope"] = "page";
            break;
        case AggregateScope::Kind::Group:
            aj["scope"] = s(QStringLiteral("group:") + a.scope.group->name);
            break;
        }
        aggregates.push_back(std::move(aj));
    }
    j["aggregates"] = std::move(aggregates);

    json bands = json::array();
    for (size_t i = 0; i < bands_.size(); ++i)
        bands.push_back(bandJson(*bands_[i], QStringLiteral("bands[%1]").arg(i), hooks));
    j["bands"] = std::move(bands);
    return QByteArray::fromStdString(j.dump(2)) + '\n';
}

// Parses the text, binds the data source and then lets Loader fill a new report. Without `sources`
// the source name is kept but not looked up. With them, a name that find() does not know is an
// error, while an empty name leaves the report without a source.
std::unique_ptr<Report> Report::fromDefinition(const QByteArray& text, const NamedSources* sources)
{
    json j;
    try {
        j = json::parse(text.constBegin(), text.constEnd());
    } catch (const json::parse_error& e) {
        throw Error(QStringLiteral("Definição de relatório inválida: erro de sintaxe no caractere %1.").arg(qulonglong(e.byte)));
    }
    auto report = std::make_unique<Report>();
    const Reader root(j, {});
    // The source is bound before the rest is read, so that fields are checked against it.
    const DataSource* source = nullptr;
    // Just a peek ahead of the real check: a root that is no object, or a source name that is no
    // string, is passed over here and refused with its place in load(). The contains() test also
    // keeps j[] from adding a null member to the document.
    if (j.is_object() && j.contains("dataSource") && j["dataSource"].is_string() && sources) {
        const QString name = root.text("dataSource");
        if (!name.isEmpty()) {
            source = sources->find(name);
            if (!source)
                root.child("dataSource").fail(QStringLiteral("fonte de dados desconhecida \"%1\".").arg(name));
        }
    }
    Loader(*report, source).load(root);
    report->setDataSource(source);
    return report;
}

} // namespace kavro::report
