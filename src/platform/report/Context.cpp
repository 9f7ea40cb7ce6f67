/*
 * Answers queries about the row being laid out. Field lookups pass to the data source with the
 * current row. A total's name becomes an index that picks both its declaration in the report and
 * its running state here.
 */
#include "platform/report/Context.h"

#include "platform/core/Exceptions.h"
#include "platform/report/Report.h"

namespace kavro::report {

QVariant Context::value(const QString& field) const
{
    if (!data_ || row_ < 0)
        return {};
    return data_->value(row_, field);
}

FieldType Context::fieldType(const QString& field) const
{
    return data_ ? data_->fieldType(field) : FieldType::Unknown;
}

int Context::pageCount() const
{
    // Noted from a const method, so that LayoutEngine, a friend, can tell that a value used the
    // count.
    pageCountAsked_ = true;
    return pageCount_;
}

QVariant Context::aggregate(const QString& name) const
{
    const int index = report_ ? report_->aggregateIndex(name) : -1;
    // The size test also refuses a declared total whose state has not been set up yet.
    if (index < 0 || size_t(index) >= aggregates_.size())
        throw Error(QStringLiteral("Total \"%1\" não declarado no relatório.").arg(name));
    const Aggregate& a = report_->aggregates()[size_t(index)];
    const AggregateState& s = aggregates_[size_t(index)];
    switch (a.kind) {
    case AggregateKind::Sum: return s.sum;
    case AggregateKind::Count: return s.count;
    case AggregateKind::Average: return s.count ? QVariant(s.sum / double(s.count)) : QVariant();
    case AggregateKind::Minimum: return s.minimum;
    case AggregateKind::Maximum: return s.maximum;
    }
    return {};
}

} // namespace kavro::report
