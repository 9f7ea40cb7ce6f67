#pragma once
// A dataset shown in a grid (QTableView): one row per record, one column per visible field (or per
// column given), captions, widths, alignment and display formats from the fields. The grid's
// current row and the dataset's current record follow each other; writing a cell puts the dataset
// in edit state (when the data source's AutoEdit allows) and sets the field; clicks on column
// titles are reported.
#include "platform/db/DataSource.h"

#include <QAbstractTableModel>
#include <QItemSelectionModel>
#include <QPointer>
#include <functional>
#include <vector>

class QHeaderView;

namespace kavro::db {

struct DatasetColumn {
    DatasetColumn(QString field = {}, QString caption = {}, int pixels = 0)
        : fieldName(std::move(field)), title(std::move(caption)), width(pixels) {}

    QString fieldName;
    QString title;               // empty: the field's caption
    int width = 0;               // pixels; 0: from the field's display width
    bool readOnly = false;
    // A tick column: checked when the field holds checkedValue; a click writes one value or the other.
    bool checkBox = false;
    QVariant checkedValue = 1;
    QVariant uncheckedValue = 0;
};

class DatasetModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit DatasetModel(QObject* parent = nullptr);
    explicit DatasetModel(Query* dataSet, QObject* parent = nullptr);
    explicit DatasetModel(DataSource* dataSource, QObject* parent = nullptr);
    ~DatasetModel() override;

    // The model reads the dataset through a data source (its own one when given a dataset).
    void setDataSource(DataSource* source);
    void setDataSet(Query* dataSet);
    DataSource* dataSource() const { return source_; }
    Query* dataSet() const;

    // Columns: every visible field unless set.
    void setColumns(std::vector<DatasetColumn> columns);
    const std::vector<DatasetColumn>& columns() const { return columns_; }
    Field* fieldAt(int column) const;
    int columnOfField(const QString& fieldName) const;
    // Width of a column in pixels; 0 for the grid's default.
    int columnWidth(int column) const;
    // Gives the header the widths of the columns that have one, and reports its title clicks.
    void connectHeader(QHeaderView* header);

    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool on);

    // The grid's selection: its current row moves the dataset and follows it.
    void setSelectionModel(QItemSelectionModel* selection);
    QItemSelectionModel::SelectionFlags currentSelectionFlags = QItemSelectionModel::ClearAndSelect
                                                              | QItemSelectionModel::Rows;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The length of the text data() shows (Qt::DisplayRole) in a column for each of the first `rows`
    // rows: a grid fitting its columns to their texts asks it of a thousand rows a column. A text is
    // formatted once a value (a list repeats its days, situations and names), a field's own text
    // (onGetText) row by row.
    std::vector<qsizetype> displayTextLengths(int column, int rows) const;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void titleClicked(int column, const QString& fieldName);

private:
    void rebind();
    void refreshColumns();
    void syncSelection();
    void moveDataSetTo(int row);
    bool guarded(const std::function<void()>& fn);
    bool editable(int column) const;
    const DatasetColumn* columnAt(int column) const;

    QPointer<DataSource> source_;
    DataSource* ownSource_ = nullptr;
    QPointer<Query> bound_;
    std::vector<DatasetColumn> columns_;
    bool explicitColumns_ = false;
    std::vector<QString> autoColumns_;
    bool readOnly_ = false;
    QPointer<QItemSelectionModel> selection_;
    bool syncing_ = false;
    bool resetting_ = false;
    bool structural_ = false;
    std::vector<QMetaObject::Connection> connections_;
    QMetaObject::Connection sourceConnection_;
    QMetaObject::Connection selectionConnection_;
};

} // namespace kavro::db
