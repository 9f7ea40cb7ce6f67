/*
 * Serves a query's rows to a report through a QPointer, which turns null when the query is
 * destroyed. For that reason the pointer is tested before use, and fieldOf does so for both value
 * and fieldType.
 */
#include "framework/QueryReportSource.h"

#include "platform/core/Exceptions.h"

namespace kavro::framework {

QueryReportSource::QueryReportSource(db::Query* query) : query_(query) {}

int QueryReportSource::rowCount() const { return query_ && query_->active() ? query_->recordCount() : 0; }

const db::Field& QueryReportSource::fieldOf(const QString& field) const
{
    // A destroyed query ends in the same Error as an unknown field.
    const db::Field* f = query_ ? query_->findField(field) : nullptr;
    if (!f)
        throw Error(QStringLiteral("Campo %1 não existe na fonte de dados.").arg(field));
    return *f;
}

QVariant QueryReportSource::value(int row, const QString& field) const
{
    // The field is resolved before the row is checked, so a wrong name fails even when there are
    // no rows.
    const db::Field& f = fieldOf(field);
    // With 5 records, row 4 is read and row 5 gives a null value; a closed query counts 0 rows, so
    // row 0 does too.
    if (row < 0 || row >= rowCount())
        return {};
    return query_->valueAt(row, f.index());
}

report::FieldType QueryReportSource::fieldType(const QString& field) const
{
    switch (fieldOf(field).dataType()) {
    case db::FieldType::String: return report::FieldType::String;
    case db::FieldType::Integer: return report::FieldType::Integer;
    case db::FieldType::Float: return report::FieldType::Float;
    case db::FieldType::Date: return report::FieldType::Date;
    case db::FieldType::DateTime: return report::FieldType::DateTime;
    case db::FieldType::Boolean: return report::FieldType::Boolean;
    case db::FieldType::Blob: return report::FieldType::Blob;
    case db::FieldType::Unknown: break;
    }
    return report::FieldType::Unknown;
}

QStringList QueryReportSource::fieldNames() const { return query_ ? query_->fieldNames() : QStringList(); }

} // namespace kavro::framework
