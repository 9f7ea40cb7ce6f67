#pragma once
// The designer's model of a stored definition: the JSON document, edits as commands with undo and
// redo, and the check of every edit against the report layer. An edit that gives a definition the
// layer refuses (an unknown field, a band declared twice, a negative height) throws kavro::Error with
// the layer's message and changes nothing. The document is kept in the program's own form (what
// Report::toDefinition writes), so the text saved is the text a reload would save again.
//
// Bands and elements are addressed by JSON pointers into the document: a band is "/bands/2" or
// "/groups/0/header"; an element is its band's pointer + "/elements/N".
#include <QByteArray>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

namespace kavro::report {

class NamedSources;
class Report;

class DefinitionEditor {
public:
    using json = nlohmann::ordered_json;

    // `sources` (not owned, may be null) checks the fields the definition reads.
    explicit DefinitionEditor(const NamedSources* sources = nullptr);
    ~DefinitionEditor();

    // Starts over on a text; empty: a new definition (A4 portrait, no bands) of `dataSource`. Throws
    // kavro::Error for a definition the layer refuses. Clears undo and redo; not modified.
    void load(const QByteArray& text, const QString& dataSource = {});
    QByteArray text() const;
    const json& document() const { return doc_; }
    // The layout of the current definition (no data bound), for drawing the page.
    std::unique_ptr<Report> report() const;
    // The current definition over the sources (kavro::Error when it does not load).
    std::unique_ptr<Report> reportWithData() const;

    // The text differs from the one loaded or last saved.
    bool modified() const { return text() != saved_; }
    void markSaved() { saved_ = text(); }

    // The bands in printing order of the tree: report bands, then each group's header and footer.
    QStringList bands() const;
    QStringList elements(const QString& band) const;
    // The fields the definition's source offers, in upper case (empty without sources).
    QStringList fields() const;
    // An element's rectangle in mm within its band (a line's bounding box).
    QRectF rect(const QString& element) const;
    const json& at(const QString& pointer) const;

    // ---- edits, one command each
    // A band of a kind ("detail", "summary" ...); returns its pointer.
    QString addBand(const QString& kind, double height);
    // A field of the source dropped on a band at `rect`; returns the element's pointer.
    QString addField(const QString& band, const QString& field, const QRectF& rect);
    QString addElement(const QString& band, json element);
    void removeElement(const QString& element);
    // Moves by dx, dy mm (kept inside the band's top and left edges).
    void move(const QString& element, double dx, double dy);
    void setRect(const QString& element, const QRectF& rect);
    // Sets one member of an element, a band or the page ("format", "height", "orientation" ...).
    void set(const QString& pointer, const std::string& member, json value);

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    QString undoText() const;
    QString redoText() const;
    void undo();
    void redo();

private:
    struct Step {
        QString what;
        json before;
    };
    // Applies `edit` to a copy of the document, checks and normalises it, and keeps it as a command.
    template <class F>
    void apply(const QString& what, F&& edit);
    json normalised(const json& candidate) const;

    const NamedSources* sources_;
    json doc_;
    QByteArray saved_;
    std::vector<Step> undo_;
    std::vector<Step> redo_;
};

} // namespace kavro::report
