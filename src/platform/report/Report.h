#pragma once
// A report declared in code: page set-up, bands, groups and running totals over a data source.
// `layout()` paginates it into a Document; Renderer.h turns that into PDF, printer pages or images.
#include "platform/report/Band.h"
#include "platform/report/DataSource.h"
#include "platform/report/Document.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <memory>
#include <vector>

namespace kavro::report {

class NamedSources;

struct PageSetup {
    QPageSize size{QPageSize::A4};                    // QPageSize(QSizeF(w, h), QPageSize::Millimeter) for others
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{10, 10, 10, 10};                // mm: left, top, right, bottom

    QSizeF paperSizeMm() const;                       // oriented
    double contentWidth() const;                      // between the side margins
    double contentHeight() const;
};

enum class AggregateKind { Sum, Count, Average, Minimum, Maximum };

// When an aggregate starts again from nothing.
struct AggregateScope {
    enum class Kind { Report, Page, Group };
    Kind kind = Kind::Report;
    const Group* group = nullptr;

    static AggregateScope report() { return {}; }
    static AggregateScope page() { return {Kind::Page, nullptr}; }
    static AggregateScope of(const Group& g) { return {Kind::Group, &g}; }
};

struct Aggregate {
    QString name;
    AggregateKind kind = AggregateKind::Sum;
    ValueFunction value;          // null values are left out; Count without a value counts rows
    AggregateScope scope;
    QString field;                // the field `value` reads, when it is one field
};

class Report {
public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    QString title;                    // the document's title and print job name
    QString dataSourceName;           // the named source a stored definition reads ("RBpp_NotaFiscal")
    PageSetup page;
    // A source without rows still prints the frame (headers, title, summary, footers); when
    // false it gives a document without pages. A report without a source prints its detail once.
    bool printIfEmpty = true;

    void setDataSource(const DataSource* source);                   // not owned
    void setDataSource(std::shared_ptr<const DataSource> source);   // kept alive by the report
    const DataSource* dataSource() const { return source_; }

    // Title, page header, column header, summary and page footer once each; details as many as needed.
    Band& addBand(BandKind kind, double heightMm);
    Band* band(BandKind kind) const;                  // the first of the kind, or null
    std::vector<Band*> details() const;
    // Every band of the report (not the groups'), in the order they were added.
    const std::vector<std::unique_ptr<Band>>& bands() const { return bands_; }

    // Groups nest in the order they are added, the first outermost.
    Group& addGroup(const QString& name, const QString& keyField);
    Group& addGroup(const QString& name, ValueFunction key);
    const std::vector<std::unique_ptr<Group>>& groups() const { return groups_; }

    void addAggregate(const QString& name, AggregateKind kind, const QString& field,
                            AggregateScope scope = AggregateScope::report());
    void addAggregate(const QString& name, AggregateKind kind, ValueFunction value,
                            AggregateScope scope = AggregateScope::report());
    const std::vector<Aggregate>& aggregates() const { return aggregates_; }
    int aggregateIndex(const QString& name) const;    // -1 when unknown

    // Paginates the report. Band hooks run once for each band printed.
    Document layout();

    // A stored definition (versioned JSON, see Definition.cpp). `sources` binds the definition's
    // data source by name and checks its fields; null loads the layout alone. Throws kavro::Error
    // naming the place of the first fault.
    static std::unique_ptr<Report> fromDefinition(const QByteArray& json, const NamedSources* sources);
    // Band hooks are code: Refuse throws for them; LeaveOut saves the report as it stands after a
    // layout (what the hooks did to the bands is kept, the hooks are not), a plant's starting point.
    enum class Hooks { Refuse, LeaveOut };
    // Throws kavro::Error for what only code can express (computed values, conditions, keys).
    QByteArray toDefinition(Hooks hooks = Hooks::Refuse) const;

private:
    std::shared_ptr<const DataSource> owned_;
    const DataSource* source_ = nullptr;
    std::vector<std::unique_ptr<Band>> bands_;
    std::vector<std::unique_ptr<Group>> groups_;
    std::vector<Aggregate> aggregates_;
};

} // namespace kavro::report
