/*
 * Reads a query's rows in place for a report, by row number and field name. A read resolves the
 * name through fieldOf(), which throws when the query lacks it, and then checks the row against
 * rowCount(). The query is held by a QPointer and tested on each call, so a destroyed or closed
 * one simply counts no rows.
 */
#include "framework/report/QueryReportSource.h"

#include "platform/core/Exceptions.h"

namespace kavro::framework {

report::FieldType tipoRelatorio(db::FieldType tipo)
{
    switch (tipo) {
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

QueryReportSource::QueryReportSource(db::Query* query) : query_(query) {}

// the source only reads: the pointer is not const for the callers that hand the query on
QueryReportSource::QueryReportSource(const db::Query& query) : query_(const_cast<db::Query*>(&query)) {}

int QueryReportSource::rowCount() const { return query_ && query_->active() ? query_->recordCount() : 0; }

const db::Field& QueryReportSource::fieldOf(const QString& field) const
{
    const db::Field* f = query_ ? query_->findField(field) : nullptr;
    if (!f)
        throw Error(QStringLiteral("Campo %1 não existe na fonte de dados.").arg(field));
    return *f;
}

QVariant QueryReportSource::value(int row, const QString& field) const
{
    // Resolved before the row is checked, so an unknown field throws even for a row out of range;
    // a known field there gives an invalid QVariant.
    const db::Field& f = fieldOf(field);
    if (row < 0 || row >= rowCount())
        return {};
    return query_->valueAt(row, f.index());
}

report::FieldType QueryReportSource::fieldType(const QString& field) const { return tipoRelatorio(fieldOf(field).dataType()); }

QStringList QueryReportSource::fieldNames() const { return query_ ? query_->fieldNames() : QStringList(); }

} // namespace kavro::framework
