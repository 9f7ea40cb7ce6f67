/*
 * Edits a report definition held as one JSON document. Each edit method expresses its change as a
 * small function on the JSON and hands it to apply(), which runs it on a copy, passes the copy
 * through the report layer and only then replaces doc_. Loading takes the same round trip, so doc_
 * holds what Report::toDefinition wrote. Undo and redo swap whole documents instead of reversing
 * single changes. Pointers address positions, so one obtained earlier may name something else
 * after an edit, an undo or a redo.
 */
#include "platform/report/DefinitionEditor.h"

#include "platform/core/Exceptions.h"
#include "platform/report/NamedSources.h"
#include "platform/report/Report.h"

#include <algorithm>
#include <cmath>

namespace kavro::report {

namespace {

using json = DefinitionEditor::json;

// json_pointer refuses text without a leading slash, such as "bands/0", and bad "~" escapes. Its
// exception becomes an Error here, so callers meet one exception type.
json::json_pointer pointer(const QString& p)
{
    try {
        return json::json_pointer(p.toStdString());
    } catch (const json::exception&) {
        throw Error(QStringLiteral("Posição inválida na definição: \"%1\".").arg(p));
    }
}

// Positions are kept to a hundredth of a millimetre, so that steps of 0.1 mm add up exactly.
double mm(double v) { return std::round(v * 100.0) / 100.0; }

// Anything but a string, null included, gives an empty QString instead of a type error.
QString str(const json& j) { return j.is_string() ? QString::fromStdString(j.get<std::string>()) : QString(); }

} // namespace

DefinitionEditor::DefinitionEditor(const NamedSources* sources) : sources_(sources)
{
    load({});
}

DefinitionEditor::~DefinitionEditor() = default;

// Goes from JSON to text to Report and back to JSON. fromDefinition does the checking and its
// exceptions pass straight through, so load() and apply() must call this before they change any
// member.
json DefinitionEditor::normalised(const json& candidate) const
{
    const QByteArray text = QByteArray::fromStdString(candidate.dump());
    const auto r = Report::fromDefinition(text, sources_);
    return json::parse(r->toDefinition().toStdString());
}

void DefinitionEditor::load(const QByteArray& text, const QString& dataSource)
{
    json fresh;
    if (text.trimmed().isEmpty()) {
        Report empty;
        empty.dataSourceName = dataSource;
        fresh = json::parse(empty.toDefinition().toStdString());
    } else {
        try {
            fresh = json::parse(text.constBegin(), text.constEnd());
        } catch (const json::parse_error&) {
            Report::fromDefinition(text, sources_);   // throws the layer's own message
            throw;
        }
    }
    doc_ = normalised(fresh);
    // Taken from the normalised document and not from the argument, so spacing or layout that
    // differed in the loaded text does not count as a modification.
    saved_ = this->text();
    undo_.clear();
    redo_.clear();
}

QByteArray DefinitionEditor::text() const { return QByteArray::fromStdString(doc_.dump(2)) + '\n'; }

std::unique_ptr<Report> DefinitionEditor::report() const { return Report::fromDefinition(text(), nullptr); }

std::unique_ptr<Report> DefinitionEditor::reportWithData() const { return Report::fromDefinition(text(), sources_); }

// Two bands and one group give /bands/0, /bands/1, /groups/0/header, /groups/0/footer.
// designPage() pairs this list by index with the report's own bands and groups, so both orders
// must stay in step.
QStringList DefinitionEditor::bands() const
{
    QStringList out;
    for (size_t i = 0; i < doc_["bands"].size(); ++i)
        out << QStringLiteral("/bands/%1").arg(i);
    for (size_t i = 0; i < doc_["groups"].size(); ++i)
        out << QStringLiteral("/groups/%1/header").arg(i) << QStringLiteral("/groups/%1/footer").arg(i);
    return out;
}

QStringList DefinitionEditor::elements(const QString& band) const
{
    QStringList out;
    const json& b = at(band);
    for (size_t i = 0; i < b["elements"].size(); ++i)
        out << band + QStringLiteral("/elements/%1").arg(i);
    return out;
}

QStringList DefinitionEditor::fields() const
{
    if (!sources_)
        return {};
    const DataSource* s = sources_->find(str(doc_["dataSource"]));
    if (!s)
        return {};
    // in upper case, as the definition keeps them whatever the database calls them; a master's
    // name keeps its own case
    QStringList out;
    for (const QString& n : s->fieldNames()) {
        // "Pedido.total" becomes "Pedido.TOTAL". Without a dot lastIndexOf gives -1, so the left
        // part is empty and the whole name is put in upper case.
        const qsizetype dot = n.lastIndexOf(u'.');
        out << n.left(dot + 1) + n.mid(dot + 1).toUpper();
    }
    return out;
}

const json& DefinitionEditor::at(const QString& p) const
{
    const auto ptr = pointer(p);
    // Checked first because operator[] on a const document does not report a missing position by
    // itself.
    if (!doc_.contains(ptr))
        throw Error(QStringLiteral("Posição inexistente na definição: \"%1\".").arg(p));
    return doc_[ptr];
}

QRectF DefinitionEditor::rect(const QString& element) const
{
    const json& e = at(element);
    if (e.contains("rect")) {
        const json& r = e["rect"];
        return QRectF(r[0].get<double>(), r[1].get<double>(), r[2].get<double>(), r[3].get<double>());
    }
    if (e.contains("from") && e.contains("to")) {
        const QPointF a(e["from"][0].get<double>(), e["from"][1].get<double>());
        const QPointF b(e["to"][0].get<double>(), e["to"][1].get<double>());
        // A line from (50, 20) to (10, 5) gives x 10, y 5, width 40, height 15; without
        // normalized() both sizes would be negative.
        return QRectF(a, b).normalized();
    }
    return {};
}

// The strong guarantee of all edits rests here: `edit` sees only the copy, and JSON errors it
// raises become an Error carrying the command's name.
template <class F>
void DefinitionEditor::apply(const QString& what, F&& edit)
{
    json candidate = doc_;
    try {
        edit(candidate);
    } catch (const json::exception& e) {
        throw Error(QStringLiteral("Alteração inválida (%1): %2").arg(what, QString::fromUtf8(e.what())));
    }
    json next = normalised(candidate);   // throws the layer's message; nothing changed then
    // An edit that leaves the normalised document equal adds no undo step and keeps the redo
    // steps.
    if (next == doc_)
        return;
    // The move empties doc_, so it has to be refilled below. Redo steps are dropped because they
    // hold documents without this edit.
    undo_.push_back({what, std::move(doc_)});
    redo_.clear();
    doc_ = std::move(next);
}

QString DefinitionEditor::addBand(const QString& kind, double height)
{
    json band;
    band["kind"] = kind.toStdString();
    band["height"] = mm(height);
    band["elements"] = json::array();
    apply(QStringLiteral("Incluir banda"), [&](json& d) { d["bands"].push_back(band); });
    // The new band was appended, so its index is the size after the edit minus one.
    return QStringLiteral("/bands/%1").arg(doc_["bands"].size() - 1);
}

QString DefinitionEditor::addField(const QString& band, const QString& field, const QRectF& r)
{
    json e;
    e["type"] = "field";
    e["rect"] = {mm(r.x()), mm(r.y()), mm(r.width()), mm(r.height())};
    e["field"] = field.toStdString();
    return addElement(band, std::move(e));
}

QString DefinitionEditor::addElement(const QString& band, json element)
{
    const auto ptr = pointer(band);
    // Needed before the edit, since operator[] on the non-const copy could create a missing member
    // instead of failing.
    if (!doc_.contains(ptr) || !doc_[ptr].is_object())
        throw Error(QStringLiteral("Banda inexistente na definição: \"%1\".").arg(band));
    apply(QStringLiteral("Incluir elemento"), [&](json& d) { d[ptr]["elements"].push_back(element); });
    return band + QStringLiteral("/elements/%1").arg(doc_[ptr]["elements"].size() - 1);
}

void DefinitionEditor::removeElement(const QString& element)
{
    at(element);
    // "/bands/2/elements/3" splits into the array "/bands/2/elements" and index 3. Elements after
    // the erased one move down, so the pointer ending in 4 then ends in 3.
    const int slash = int(element.lastIndexOf(u'/'));
    const auto list = pointer(element.left(slash));
    const size_t index = element.mid(slash + 1).toULong();
    apply(QStringLiteral("Excluir elemento"), [&](json& d) { d[list].erase(index); });
}

void DefinitionEditor::move(const QString& element, double dx, double dy)
{
    // rect() also throws for an unknown element. With the left edge at 3, a dx of -5 is cut to -3;
    // for a line the bounding box is what stops at the edge, so both ends shift equally.
    const QRectF r = rect(element);
    // not past the band's left and top edges
    dx = std::max(dx, -r.left());
    dy = std::max(dy, -r.top());
    const auto ptr = pointer(element);
    apply(QStringLiteral("Mover"), [&](json& d) {
        json& e = d[ptr];
        if (e.contains("rect")) {
            e["rect"][0] = mm(e["rect"][0].get<double>() + dx);
            e["rect"][1] = mm(e["rect"][1].get<double>() + dy);
        } else {
            for (const char* end : {"from", "to"}) {
                e[end][0] = mm(e[end][0].get<double>() + dx);
                e[end][1] = mm(e[end][1].get<double>() + dy);
            }
        }
    });
}

void DefinitionEditor::setRect(const QString& element, const QRectF& wanted)
{
    // A rectangle dragged backwards, such as x 20 with width -10, becomes x 10 with width 10.
    const QRectF r = wanted.normalized();
    const auto ptr = pointer(element);
    at(element);
    apply(QStringLiteral("Redimensionar"), [&](json& d) {
        json& e = d[ptr];
        if (e.contains("rect")) {
            // Only the position is held at zero; an x of -2 with width 10 is stored as 0 and 10.
            e["rect"] = {mm(std::max(0.0, r.x())), mm(std::max(0.0, r.y())), mm(r.width()), mm(r.height())};
        } else {
            // a line keeps its direction within the new box
            const bool down = (e["from"][1].get<double>() <= e["to"][1].get<double>()) ==
                              (e["from"][0].get<double>() <= e["to"][0].get<double>());
            // `down` means that the line falls from left to right, whichever end is `from`. For a
            // line from (10, 0) to (0, 10) it is false and leftFirst is false too, so `from` lands
            // on the right top corner and `to` on the left bottom one.
            const double y0 = down ? r.top() : r.bottom();
            const double y1 = down ? r.bottom() : r.top();
            const bool leftFirst = e["from"][0].get<double>() <= e["to"][0].get<double>();
            e["from"] = {mm(leftFirst ? r.left() : r.right()), mm(leftFirst ? y0 : y1)};
            e["to"] = {mm(leftFirst ? r.right() : r.left()), mm(leftFirst ? y1 : y0)};
        }
    });
}

void DefinitionEditor::set(const QString& p, const std::string& member, json value)
{
    const auto ptr = pointer(p);
    if (!doc_.contains(ptr) || !doc_[ptr].is_object())
        throw Error(QStringLiteral("Posição inexistente na definição: \"%1\".").arg(p));
    // Adds the member when the object lacks it; whether the name and value are acceptable is left
    // to the check in apply().
    apply(QStringLiteral("Alterar %1").arg(QString::fromStdString(member)), [&](json& d) { d[ptr][member] = value; });
}

QString DefinitionEditor::undoText() const { return undo_.empty() ? QString() : undo_.back().what; }
QString DefinitionEditor::redoText() const { return redo_.empty() ? QString() : redo_.back().what; }

void DefinitionEditor::undo()
{
    if (undo_.empty())
        return;
    // After an edit from A to B, undo restores A and stores B in the redo step, so `before` there
    // means the document to return to. No new check is needed, as both were normalised when they
    // were made. saved_ stays as it is, so undoing back to the saved text makes modified() false
    // again.
    Step s = std::move(undo_.back());
    undo_.pop_back();
    redo_.push_back({s.what, std::move(doc_)});
    doc_ = std::move(s.before);
}

void DefinitionEditor::redo()
{
    if (redo_.empty())
        return;
    Step s = std::move(redo_.back());
    redo_.pop_back();
    undo_.push_back({s.what, std::move(doc_)});
    doc_ = std::move(s.before);
}

} // namespace kavro::report
