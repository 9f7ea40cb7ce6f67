#pragma once
// A query as rows of a report, a listing or a grid's export: the rows it shows, read where they are
// (nothing is copied, the dataset does not move), each field of its own type. A query that goes
// away, or is closed, leaves a source without rows; a field the query lacks is an error.
#include "platform/db/Query.h"
#include "platform/report/DataSource.h"

#include <QPointer>

namespace kavro::framework {

// The report's type of a dataset field's type.
report::FieldType tipoRelatorio(db::FieldType tipo);

class QueryReportSource : public report::DataSource {
public:
    explicit QueryReportSource(db::Query* query);
    explicit QueryReportSource(const db::Query& query);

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
