/*
 * Connects controls to a dataset through two layers. The data source holds a replaceable dataset
 * and announces a change of dataset or of its enabled flag; the link answers by rebinding to the
 * dataset's signals and calling the control's callbacks. Typed input is marked in modified_, which
 * holds back refreshes until the input is written or dropped. When the dataset asks for pending
 * input, the link writes it through onUpdateData.
 */
#include "platform/db/DataSource.h"

#include "platform/core/Exceptions.h"

namespace kavro::db {

DataSource::DataSource(QObject* owner) : QObject(owner) {}

DataSource::DataSource(Query* dataSet, QObject* owner) : QObject(owner), dataSet_(dataSet) {}

void DataSource::setDataSet(Query* dataSet)
{
    if (dataSet_ == dataSet)
        return;
    dataSet_ = dataSet;
    emit dataSetChanged();
}

void DataSource::setEnabled(bool on)
{
    if (enabled_ == on)
        return;
    enabled_ = on;
    emit dataSetChanged();
}

DatasetState DataSource::state() const
{
    return dataSet_ && enabled_ ? dataSet_->state() : DatasetState::Inactive;
}

bool DataSource::edit()
{
    if (!dataSet_ || !enabled_ || !dataSet_->active())
        return false;
    // Tested before autoEdit: a dataset already in edit or insert state accepts input even with
    // autoEdit off.
    if (dataSet_->editing())
        return true;
    if (!autoEdit)
        return false;
    dataSet_->edit();
    // The state is read again, so the caller learns whether the dataset really entered edit state.
    return dataSet_->editing();
}

FieldDataLink::FieldDataLink(QObject* parent) : QObject(parent) {}

void FieldDataLink::setDataSource(DataSource* source)
{
    if (source_ == source)
        return;
    QObject::disconnect(sourceConnection_);
    source_ = source;
    if (source_)
        sourceConnection_ = connect(source_, &DataSource::dataSetChanged, this, [this] { rebind(); });
    // Also runs for a null source, so that the control drops what it showed of the old one.
    rebind();
}

void FieldDataLink::setFieldName(const QString& name)
{
    if (fieldName_ == name)
        return;
    fieldName_ = name;
    // Input typed for the old field must not reach the new one, and dataChanged would do nothing
    // while the mark is set.
    modified_ = false;
    dataChanged();
}

// A disabled source counts as having no dataset, which makes the link inactive and its field null.
Query* FieldDataLink::dataSet() const { return source_ && source_->enabled() ? source_->dataSet() : nullptr; }

Field* FieldDataLink::field() const
{
    Query* q = dataSet();
    if (!q || !q->active() || fieldName_.isEmpty())
        return nullptr;
    return q->findField(fieldName_);
}

bool FieldDataLink::active() const
{
    Query* q = dataSet();
    return q && q->active();
}

bool FieldDataLink::editing() const
{
    Query* q = dataSet();
    return q && q->editing();
}

bool FieldDataLink::canModify() const
{
    const Field* f = field();
    return f && !f->readOnly && !f->isCalculated() && f->dataSet().canModify();
}

bool FieldDataLink::edit()
{
    if (!canModify())
        return false;
    // canModify found a field, which takes a source, so source_ is not null here.
    return source_->edit();
}

void FieldDataLink::reset()
{
    modified_ = false;
    if (onDataChange)
        onDataChange();
}

void FieldDataLink::updateRecord()
{
    if (!modified_)
        return;
    // A write that fails keeps the input (and the mark) for the next try.
    if (onUpdateData)
        onUpdateData();
    modified_ = false;
    if (onDataChange)
        onDataChange();
}

void FieldDataLink::dataChanged()
{
    if (modified_)
        return;   // the control keeps what is being typed until it is written or dropped
    if (onDataChange)
        onDataChange();
}

void FieldDataLink::rebind()
{
    // The old connections are cut first, or the link would go on reacting to the dataset it left.
    for (auto& c : connections_)
        QObject::disconnect(c);
    connections_.clear();
    bound_ = dataSet();
    modified_ = false;
    if (Query* q = bound_) {
        connections_.push_back(connect(q, &Query::reset, this, [this] {
            modified_ = false;
            if (onActiveChange)
                onActiveChange();
            dataChanged();
        }));
        connections_.push_back(connect(q, &Query::scrolled, this, [this] {
            modified_ = false;
            dataChanged();
        }));
        connections_.push_back(connect(q, &Query::recordChanged, this, [this](int, Field* f) {
            // A null field stands for the whole record; otherwise only a change of the followed
            // field, its name compared without regard to case, refreshes the control.
            if (!f || f->fieldName().compare(fieldName_, Qt::CaseInsensitive) == 0) {
                if (!f && !editing())
                    modified_ = false;   // cancelled or posted elsewhere
                dataChanged();
            }
        }));
        connections_.push_back(connect(q, &Query::stateChanged, this, [this] {
            const bool now = editing();
            const bool ativo = active();
            if (!now && !ativo)
                modified_ = false;
            // Comparing with the last known state reports only real transitions: browse to edit
            // calls onEditingChange once, edit to insert not at all.
            if (now != wasEditing_) {
                wasEditing_ = now;
                if (onEditingChange)
                    onEditingChange();
            }
            if (ativo != wasActive_) {
                wasActive_ = ativo;
                if (onActiveChange)
                    onActiveChange();
                // The rows were read before the dataset counted as open: show them now.
                if (ativo)
                    dataChanged();
            } else if (!ativo && onActiveChange) {
                onActiveChange();
            }
        }));
        connections_.push_back(connect(q, &Query::updateRecordRequested, this, [this, q] {
            // An exception must not travel through Qt's signal delivery, so it is handed to the
            // dataset instead. updateRecord has then kept the typed input and its mark.
            try {
                updateRecord();
            } catch (...) {
                q->deferError(std::current_exception());
            }
        }));
        // By now the QPointer members no longer return the dataset, so the callbacks find the link
        // inactive and the field null.
        connections_.push_back(connect(q, &QObject::destroyed, this, [this] {
            connections_.clear();
            modified_ = false;
            if (onActiveChange)
                onActiveChange();
            if (onDataChange)
                onDataChange();
        }));
    }
    // The starting state is taken from the new dataset before the callbacks run, so the next
    // stateChanged is compared with this dataset and not with the previous one.
    wasEditing_ = editing();
    wasActive_ = active();
    if (onActiveChange)
        onActiveChange();
    if (onDataChange)
        onDataChange();
}

} // namespace kavro::db
