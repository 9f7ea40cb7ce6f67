#pragma once
// What a report reads its rows from. The dataset layer adapts its queries to this interface;
// MemoryDataSource serves tests and code that already holds its rows.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace kavro::report {

enum class FieldType { Unknown, String, Integer, Float, Date, DateTime, Boolean, Blob };

class DataSource {
public:
    virtual ~DataSource();
    virtual int rowCount() const = 0;
    // Value of a field at a row (0-based). Names ignore case; an unknown name throws kavro::Error.
    virtual QVariant value(int row, const QString& field) const = 0;
    virtual FieldType fieldType(const QString& field) const = 0;
    virtual QStringList fieldNames() const = 0;
};

// Rows held in memory: declare the columns, then append rows in column order.
class MemoryDataSource : public DataSource {
public:
    struct Column {
        QString name;
        FieldType type = FieldType::String;
    };

    MemoryDataSource() = default;
    explicit MemoryDataSource(std::vector<Column> columns);

    void addColumn(const QString& name, FieldType type);
    // A row shorter than the columns is padded with nulls; a longer one throws kavro::Error.
    void addRow(QVariantList values);
    void reserve(int rows) { rows_.reserve(rows); }
    void clear() { rows_.clear(); }

    int rowCount() const override { return int(rows_.size()); }
    QVariant value(int row, const QString& field) const override;
    FieldType fieldType(const QString& field) const override;
    QStringList fieldNames() const override;

private:
    int indexOf(const QString& field) const;

    std::vector<Column> columns_;
    QHash<QString, int> index_;          // upper-case name -> column
    std::vector<QVariantList> rows_;
};

} // namespace kavro::report
