#pragma once
// What every data-aware editor shares: the link to one field of a data source, the write-back of the
// user's input on exit (focus leaving the control, Enter, or the dataset asking before a post or a
// move), AutoEdit (the first change the user makes puts the dataset in edit state; a dataset that
// cannot be edited refuses the change) and the control's OnEnter / OnExit / OnChange handlers.
//
// A field with no display label of its own takes the text of the label that names the control (the
// label whose buddy it is), so that messages about the field use the caption the clerk sees.
//
// A write that the field refuses (a text that is not a number, a failing OnValidate) shows the error,
// keeps the text and gives the focus back to the control; OnExit then does not run.
#include "platform/db/DataSource.h"

#include <QString>
#include <QVariant>
#include <functional>

class QWidget;

namespace kavro::framework {

using NotifyEvent = std::function<void(QObject* Sender)>;

class DataAware {
public:
    explicit DataAware(QWidget* control);
    virtual ~DataAware();
    DataAware(const DataAware&) = delete;
    DataAware& operator=(const DataAware&) = delete;

    db::DataSource* dataSource() const { return link_->dataSource(); }
    void setDataSource(db::DataSource* source) { link_->setDataSource(source); }
    QString dataField() const { return link_->fieldName(); }
    void setDataField(const QString& name) { link_->setFieldName(name); }
    db::Field* field() const { return link_->field(); }
    db::FieldDataLink& dataLink() const { return *link_; }

    NotifyEvent OnEnter;
    NotifyEvent OnExit;
    NotifyEvent OnChange;

protected:
    // Shows the field (or nothing without one).
    virtual void dataChange() = 0;
    // Writes the control's value into the field.
    virtual void updateData() = 0;
    virtual void editingChange() {}
    // The control's own value, kept while the dataset enters edit state.
    virtual QVariant controlValue() const = 0;
    virtual void setControlValue(const QVariant& v) = 0;

    // Before a change by the user: true when the dataset is (now) editing.
    bool beginEdit();
    // After a change by the user: the input is kept for write-back and OnChange runs.
    void userChanged();
    // Writes the input back; false (focus kept) when the field refuses it.
    bool writeBack();
    void entered();
    void exited();
    void changed();
    // Whether a focus change of this reason is a real exit (not a pop-up or another window).
    static bool isExit(Qt::FocusReason reason);
    void nameFieldByLabel(bool escrevendo = false);

    QWidget* control_;
    db::FieldDataLink* link_;
    bool loading_ = false;      // the control is being filled from the field
    const db::Field* named_ = nullptr;   // the field last given the label's caption (or found with one)
    QString legenda_;                    // the caption of the label that names the control
    bool legendaProcurada_ = false;      // looked for (on screen)
};

// Declares the control classes of the data-aware editors to the form control helpers.
void registerDataAwareControlClasses();

} // namespace kavro::framework
