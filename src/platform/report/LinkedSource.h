#pragma once
// A detail source read under its master: for each master row, the detail rows whose link field
// holds the master's key, in the detail's order. A row gives the detail's own fields by their names
// and the master's fields as "<master name>.<field>" ("RBpp_NotaFiscal.NUMERO_NOTA"), so that an
// invoice's items print with the invoice's header. Master rows without details give no row.
// Both sources are read where they are; rows are matched once, when the source is made or
// refresh() is called.
#include "platform/report/DataSource.h"

#include <memory>
#include <vector>

namespace kavro::report {

class LinkedSource : public DataSource {
public:
    // kavro::Error when a link field is not a field of its source.
    LinkedSource(std::shared_ptr<const DataSource> detail, QString masterName, std::shared_ptr<const DataSource> master,
                 QString masterKey, QString detailKey);

    void refresh();

    int rowCount() const override { return int(rows_.size()); }
    QVariant value(int row, const QString& field) const override;
    FieldType fieldType(const QString& field) const override;
    QStringList fieldNames() const override;

private:
    // The master's field a qualified name names; empty for a detail field.
    QString masterField(const QString& field) const;

    std::shared_ptr<const DataSource> detail_;
    QString masterName_;
    std::shared_ptr<const DataSource> master_;
    QString masterKey_;
    QString detailKey_;
    struct Row {
        int master;
        int detail;
    };
    std::vector<Row> rows_;
};

} // namespace kavro::report
