#pragma once
// A query as a report's data: the rows it shows, read where they are (nothing is copied), each field
// of its own type. A query that goes away, or is closed, leaves a source without rows.
#include "platform/db/Query.h"
#include "platform/report/DataSource.h"

#include <QPointer>

namespace kavro::framework {

class QueryReportSource : public report::DataSource {
public:
    explicit QueryReportSource(db::Query* query);

    db::Query* query() const { return query_; }

    int rowCount() const override;
    QVariant value(int row, const QString& field) const override;
    report::FieldType fieldType(const QString& field) const override;
    QStringList fieldNames() const override;

private:
    const db::Field& fieldOf(const QString& field) const;

    QPointer<db::Query> query_;
};

} // namespace kavro::framework
