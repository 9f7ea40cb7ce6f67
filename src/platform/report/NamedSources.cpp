/*
 * Keeps named sources in the order they were first added and searches them without regard to case.
 * link() looks up two entries, joins them and puts the result back through add() under the
 * detail's name, so later lookups, further links included, see the joined rows.
 */
#include "platform/report/NamedSources.h"

#include "platform/core/Exceptions.h"
#include "platform/report/LinkedSource.h"

namespace kavro::report {

void NamedSources::add(const QString& name, std::shared_ptr<const DataSource> source)
{
    for (Entry& e : entries_)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0) {
            // The entry keeps its place and its first spelling; the list gives up its share of the
            // source held before.
            e.source = std::move(source);
            return;
        }
    entries_.push_back({name, std::move(source)});
}

void NamedSources::link(const QString& detail, const QString& master, const QString& masterKey, const QString& detailKey)
{
    std::shared_ptr<const DataSource> d, m;
    QString masterName = master;
    for (const Entry& e : entries_) {
        if (e.name.compare(detail, Qt::CaseInsensitive) == 0)
            d = e.source;
        if (e.name.compare(master, Qt::CaseInsensitive) == 0) {
            m = e.source;
            masterName = e.name;
        }
    }
    if (!d || !m)
        throw Error(QStringLiteral("Fonte de dados desconhecida \"%1\".").arg(d ? master : detail));
    // The joined source shares ownership of d and m, so the plain detail lives on after add()
    // replaces its entry. A master added later under the same name does not reach this link.
    add(detail, std::make_shared<LinkedSource>(d, masterName, m, masterKey, detailKey));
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
