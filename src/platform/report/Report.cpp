/*
 * Holds a report's definition, its data source, bands, groups and totals, and checks band kinds
 * and total names as they are declared. Bands and groups sit behind unique pointers, so a
 * reference returned by addBand() or addGroup() stays valid when more are added. The forms that
 * take a field name wrap it in a function and pass it to the function forms, then store the name
 * beside it.
 */
#include "platform/report/Report.h"

#include "platform/core/Exceptions.h"

namespace kavro::report {

QSizeF PageSetup::paperSizeMm() const
{
    const QSizeF s = size.size(QPageSize::Millimeter);
    // Landscape swaps the sides: 210 x 297 mm becomes 297 x 210, and the content sizes below are
    // taken from the turned sheet.
    return orientation == QPageLayout::Landscape ? s.transposed() : s;
}

double PageSetup::contentWidth() const
{
    return paperSizeMm().width() - margins.left() - margins.right();
}

double PageSetup::contentHeight() const
{
    return paperSizeMm().height() - margins.top() - margins.bottom();
}

Report::Report() = default;
Report::~Report() = default;

void Report::setDataSource(const DataSource* source)
{
    // This form does not take ownership: the caller must keep the source alive while the report
    // uses it. A source owned from before is let go.
    owned_.reset();
    source_ = source;
}

void Report::setDataSource(std::shared_ptr<const DataSource> source)
{
    owned_ = std::move(source);
    // Readers go through source_ in both cases; owned_ just keeps the object alive.
    source_ = owned_.get();
}

Band& Report::addBand(BandKind kind, double heightMm)
{
    if (kind == BandKind::GroupHeader || kind == BandKind::GroupFooter)
        throw Error(QStringLiteral("Cabeçalho e rodapé de grupo pertencem ao grupo."));
    // Detail bands may repeat and details() returns them in the order of adding; another kind is
    // accepted once, so band() has a single answer for it.
    if (kind != BandKind::Detail && band(kind))
        throw Error(QStringLiteral("Banda declarada duas vezes no relatório."));
    bands_.push_back(std::make_unique<Band>(kind, heightMm));
    return *bands_.back();
}

Band* Report::band(BandKind kind) const
{
    for (const auto& b : bands_)
        if (b->kind() == kind)
            return b.get();
    return nullptr;
}

std::vector<Band*> Report::details() const
{
    std::vector<Band*> out;
    for (const auto& b : bands_)
        if (b->kind() == BandKind::Detail)
            out.push_back(b.get());
    return out;
}

Group& Report::addGroup(const QString& name, const QString& keyField)
{
    // The name is captured by value because the function outlives this call.
    Group& g = addGroup(name, [keyField](const Context& ctx) { return ctx.value(keyField); });
    g.keyField = keyField;
    return g;
}

Group& Report::addGroup(const QString& name, ValueFunction key)
{
    groups_.push_back(std::make_unique<Group>(name, std::move(key)));
    return *groups_.back();
}

void Report::addAggregate(const QString& name, AggregateKind kind, const QString& field, AggregateScope scope)
{
    ValueFunction value;
    // Without a field name the function stays empty, so whoever evaluates the total must test it
    // before calling.
    if (!field.isEmpty())
        value = [field](const Context& ctx) { return ctx.value(field); };
    addAggregate(name, kind, std::move(value), scope);
    // back() is the total just added, since a duplicate name throws before this line.
    aggregates_.back().field = field;
}

void Report::addAggregate(const QString& name, AggregateKind kind, ValueFunction value, AggregateScope scope)
{
    // Names ignore case, so "Total" and "TOTAL" clash.
    if (aggregateIndex(name) >= 0)
        throw Error(QStringLiteral("Total \"%1\" declarado duas vezes no relatório.").arg(name));
    aggregates_.push_back({name, kind, std::move(value), scope, {}});
}

int Report::aggregateIndex(const QString& name) const
{
    for (size_t i = 0; i < aggregates_.size(); ++i)
        if (aggregates_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

} // namespace kavro::report
