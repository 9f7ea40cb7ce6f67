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
