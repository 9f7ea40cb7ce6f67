/*
 * Lets a report read a dataset by row number and field name. Both value and fieldType resolve the
 * name through indice, so an unknown field raises the same Error in either. The row goes to
 * valueAt as given, so the caller keeps it below rowCount.
 */
#include "framework/ConsultaDataSource.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"

namespace kavro::framework {

namespace {

// There is no default case, so a compiler can warn when the enumeration gains a type. Unknown
// leaves the switch and reaches the last return.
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

} // namespace

ConsultaDataSource::ConsultaDataSource(const db::Query& consulta) : consulta_(consulta) {}

int ConsultaDataSource::rowCount() const
{
    return consulta_.active() ? consulta_.recordCount() : 0;
}

// The name is looked up on each call and not cached, so the index stays right if the query is
// reopened with other columns.
int ConsultaDataSource::indice(const QString& field) const
{
    const db::Field* f = consulta_.findField(field);
    if (!f)
        throw Error(QStringLiteral("Campo %1 não encontrado.").arg(field));
    return f->index();
}

QVariant ConsultaDataSource::value(int row, const QString& field) const
{
    return consulta_.valueAt(row, indice(field));
}

report::FieldType ConsultaDataSource::fieldType(const QString& field) const
{
    return tipoRelatorio(consulta_.field(indice(field)).dataType());
}

QStringList ConsultaDataSource::fieldNames() const
{
    return consulta_.fieldNames();
}

} // namespace kavro::framework
