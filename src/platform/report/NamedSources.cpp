#include "platform/report/NamedSources.h"

namespace kavro::report {

void NamedSources::add(const QString& name, std::shared_ptr<const DataSource> source)
{
    for (Entry& e : entries_)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0) {
            e.source = std::move(source);
            return;
        }
    entries_.push_back({name, std::move(source)});
}

const DataSource* NamedSources::find(const QString& name) const
{
    for (const Entry& e : entries_)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return e.source.get();
    return nullptr;
}

QStringList NamedSources::names() const
{
    QStringList out;
    for (const Entry& e : entries_)
        out << e.name;
    return out;
}

} // namespace kavro::report
