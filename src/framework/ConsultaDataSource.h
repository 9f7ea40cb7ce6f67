#pragma once
// A dataset as the rows of a report: each field of the dataset is a field of the source, of the
// field's type, read at the row without moving the dataset. A closed dataset has no rows.
#include "platform/report/DataSource.h"

namespace kavro::db {
class Query;
}

namespace kavro::framework {

class ConsultaDataSource : public report::DataSource {
public:
    // The dataset must outlive the source.
    explicit ConsultaDataSource(const db::Query& consulta);

    int rowCount() const override;
    QVariant value(int row, const QString& field) const override;
    report::FieldType fieldType(const QString& field) const override;
    QStringList fieldNames() const override;

private:
    int indice(const QString& field) const;

    const db::Query& consulta_;
};

} // namespace kavro::framework
