#pragma once
// What an element, a band hook or a group key sees while the report is laid out: the current
// row, the page, the running totals.
#include "platform/report/DataSource.h"

#include <QDateTime>
#include <QVariant>
#include <functional>
#include <vector>

namespace kavro::report {

class Report;
class LayoutEngine;

class Context {
public:
    const DataSource* dataSource() const { return data_; }
    // The current data row (0-based); -1 when the report has no data source.
    int row() const { return row_; }
    // A field of the current row; null without a row.
    QVariant value(const QString& field) const;
    FieldType fieldType(const QString& field) const;
    // The current value of an aggregate declared on the report (kavro::Error when unknown).
    QVariant aggregate(const QString& name) const;

    int pageNumber() const { return page_; }
    // The number of pages of the whole report. Final in the values of elements (they are
    // evaluated again once the report is paginated); 0 in hooks and keys.
    int pageCount() const;
    // The 1-based number of the current row in the report.
    int recordNumber() const { return record_; }
    // When the report was laid out (the workstation clock).
    const QDateTime& printedAt() const { return printedAt_; }

private:
    friend class LayoutEngine;

    struct AggregateState {
        double sum = 0;
        qlonglong count = 0;
        QVariant minimum;
        QVariant maximum;
    };

    const Report* report_ = nullptr;
    const DataSource* data_ = nullptr;
    int row_ = -1;
    int page_ = 0;
    int pageCount_ = 0;
    int record_ = 0;
    QDateTime printedAt_;
    std::vector<AggregateState> aggregates_;
    mutable bool pageCountAsked_ = false;
};

using ValueFunction = std::function<QVariant(const Context&)>;
using Condition = std::function<bool(const Context&)>;

} // namespace kavro::report
