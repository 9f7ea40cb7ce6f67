/*
 * Keeps a table in memory and looks up cells by row number and field name. The columns, the
 * upper-case name index and the rows grow together, so that each row holds exactly one value per
 * column. Adding a column or a row keeps that balance by padding with nulls.
 */
#include "platform/report/DataSource.h"

#include "platform/core/Exceptions.h"

namespace kavro::report {

DataSource::~DataSource() = default;

MemoryDataSource::MemoryDataSource(std::vector<Column> columns)
{
    for (const Column& c : columns)
        addColumn(c.name, c.type);
}

void MemoryDataSource::addColumn(const QString& name, FieldType type)
{
    const QString key = name.toUpper();
    // Tested before anything changes, so a duplicate throws with the table intact; "Total" and
    // "TOTAL" count as the same name.
    if (index_.contains(key))
        throw Error(QStringLiteral("Campo \"%1\" duplicado.").arg(name));
    index_.insert(key, int(columns_.size()));
    columns_.push_back({name, type});
    for (QVariantList& row : rows_)
        row.append(QVariant());
}

void MemoryDataSource::addRow(QVariantList values)
{
    if (values.size() > qsizetype(columns_.size()))
        throw Error(QStringLiteral("Linha com %1 valores para %2 campos.")
                        .arg(values.size()).arg(columns_.size()));
    while (values.size() < qsizetype(columns_.size()))
        values.append(QVariant());
    rows_.push_back(std::move(values));
}

int MemoryDataSource::indexOf(const QString& field) const
{
    const auto it = index_.constFind(field.toUpper());
    if (it == index_.constEnd())
        throw Error(QStringLiteral("Campo \"%1\" não encontrado.").arg(field));
    return it.value();
}

QVariant MemoryDataSource::value(int row, const QString& field) const
{
    // Resolved before the row test, so an unknown field throws even when the row is out of range
    // and would give null.
    const int column = indexOf(field);
    if (row < 0 || row >= rowCount())
        return {};
    return rows_[size_t(row)].at(column);
}

FieldType MemoryDataSource::fieldType(const QString& field) const
{
    return columns_[size_t(indexOf(field))].type;
}

QStringList MemoryDataSource::fieldNames() const
{
    QStringList names;
    for (const Column& c : columns_)
        names << c.name;
    return names;
}

} // namespace kavro::report
