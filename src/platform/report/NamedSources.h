#pragma once
// The data a stored report definition reads, each source under the name the definition refers to it
// by ("RBpp_NotaFiscal"). Names ignore case; a name given twice keeps the later source.
#include "platform/report/DataSource.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace kavro::report {

class NamedSources {
public:
    void add(const QString& name, std::shared_ptr<const DataSource> source);
    // The detail source becomes its rows under the master's (LinkedSource.h): each detail row with
    // its master's fields as "<master>.<field>". kavro::Error when either name or a key is unknown.
    void link(const QString& detail, const QString& master, const QString& masterKey, const QString& detailKey);
    // nullptr when no source has the name.
    const DataSource* find(const QString& name) const;
    QStringList names() const;
    bool isEmpty() const { return entries_.empty(); }

private:
    struct Entry {
        QString name;
        std::shared_ptr<const DataSource> source;
    };
    std::vector<Entry> entries_;
};

} // namespace kavro::report
