#pragma once
// What grids and data-aware editors bind to: a data source stands for a dataset (and may be pointed
// at another one), and with AutoEdit on lets a control put the dataset in edit state when the user
// starts typing. A field data link follows one field of the data source's dataset for a control.
#include "platform/db/Query.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

namespace kavro::db {

class DataSource : public QObject {
    Q_OBJECT

public:
    explicit DataSource(QObject* owner = nullptr);
    explicit DataSource(Query* dataSet, QObject* owner = nullptr);

    Query* dataSet() const { return dataSet_; }
    void setDataSet(Query* dataSet);
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // The state of the dataset; Inactive without one (or while the source is disabled).
    DatasetState state() const;
    // Puts the dataset in edit state when it is browsing and AutoEdit is on; true when it is (or
    // already was) in edit or insert state.
    bool edit();

    bool autoEdit = true;

signals:
    void dataSetChanged();   // another dataset (or none), or enabled switched

private:
    QPointer<Query> dataSet_;
    bool enabled_ = true;
};

// Follows one field of a data source's dataset on behalf of a control.
class FieldDataLink : public QObject {
    Q_OBJECT

public:
    explicit FieldDataLink(QObject* parent = nullptr);

    DataSource* dataSource() const { return source_; }
    void setDataSource(DataSource* source);
    const QString& fieldName() const { return fieldName_; }
    void setFieldName(const QString& name);

    Query* dataSet() const;
    Field* field() const;              // nullptr while inactive or when the dataset has no such field
    bool active() const;
    bool editing() const;
    // The field may be written: the dataset can be modified and the field is not read-only.
    bool canModify() const;
    // Asks the data source for edit state (AutoEdit); true when the dataset is editing.
    bool edit();

    // The control holds typed input that is not yet in the field.
    void modified() { modified_ = true; }
    bool isModified() const { return modified_; }
    // Drops the typed input and shows the field again.
    void reset();
    // Writes the typed input into the field (onUpdateData) when there is any.
    void updateRecord();

    std::function<void()> onDataChange;     // show the field's value (record or field changed)
    std::function<void()> onEditingChange;  // the dataset entered or left edit / insert state
    std::function<void()> onActiveChange;   // opened, closed, another dataset
    std::function<void()> onUpdateData;     // write the control's value into the field

private:
    void rebind();
    void dataChanged();

    QPointer<DataSource> source_;
    QPointer<Query> bound_;
    QString fieldName_;
    bool modified_ = false;
    bool wasEditing_ = false;
    bool wasActive_ = false;
    std::vector<QMetaObject::Connection> connections_;
    QMetaObject::Connection sourceConnection_;
};

} // namespace kavro::db
