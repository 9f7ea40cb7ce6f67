/*
 * Two combo boxes bound to a dataset field: one holds the field's text, the other shows a caption
 * from a second dataset's rows and stores that row's key. Both load through dataChange() and store
 * through updateData(), under the DataAware link. The text combo marks the user's changes and
 * writes them on Enter or when the focus leaves. The lookup combo writes as soon as a row is
 * chosen, and fills its list again whenever its source, its field names or the list dataset's rows
 * change.
 */
#include "framework/widgets/dbcontrols/DBComboBox.h"

#include "platform/ui/EventGuard.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace kavro::framework {

// ---------------------------------------------------------------------------------------------
// TDBComboBox

TDBComboBox::TDBComboBox(QWidget* parent) : QComboBox(parent), DataAware(this)
{
    registerDataAwareControlClasses();
    setEditable(true);
    // Keeps a typed text from being added to the list when Enter is pressed.
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::activated, this, [this] {
        userChanged();
        changed();
    });
    connect(this, &QComboBox::editTextChanged, this, [this] {
        // The line edit counts as modified only after typing; text set by code clears that mark,
        // so loading a record isn't taken for a user's change.
        if (!loading_ && lineEdit() && lineEdit()->isModified()) {
            userChanged();
            changed();
        }
    });
}

void TDBComboBox::setItems(const QStringList& items)
{
    // clear() and addItems() change the edit text too; loading_ keeps that from being reported,
    // and the text shown before is put back afterwards.
    loading_ = true;
    const QString text = currentText();
    clear();
    addItems(items);
    setControlValue(text);
    loading_ = false;
}

QStringList TDBComboBox::items() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << itemText(i);
    return out;
}

void TDBComboBox::keyPressEvent(QKeyEvent* e)
{
    const QString t = e->text();
    // Up and Down are here because they step through the items and so change the value without
    // typing.
    const bool typing = e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete || e->key() == Qt::Key_Up
                     || e->key() == Qt::Key_Down || (!t.isEmpty() && t[0].isPrint());
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        writeBack();
        e->ignore();
        return;
    }
    // When editing is refused the key is swallowed, so the text stays equal to the field.
    if (typing && !beginEdit()) {
        e->accept();
        return;
    }
    QComboBox::keyPressEvent(e);
}

void TDBComboBox::focusInEvent(QFocusEvent* e)
{
    QComboBox::focusInEvent(e);
    if (isExit(e->reason()))
        entered();
}

void TDBComboBox::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    if (!isExit(e->reason()))
        return;
    if (writeBack())
        exited();
}

void TDBComboBox::setControlValue(const QVariant& v)
{
    const QString text = v.toString();
    const int i = findText(text);
    // A text outside the list gives index -1. An editable combo still shows it, but only if
    // setEditText() comes second, as setCurrentIndex() replaces the edit text.
    if (isEditable()) {
        setCurrentIndex(i);
        setEditText(text);
    } else {
        setCurrentIndex(i);
    }
}

void TDBComboBox::dataChange()
{
    const db::Field* f = field();
    // Loads the field's text(), the form updateData() hands back to setText(), not its
    // displayText().
    setControlValue(f ? f->text() : QString());
}

void TDBComboBox::updateData()
{
    if (db::Field* f = field())
        f->setText(currentText());
}

// ---------------------------------------------------------------------------------------------
// TDBLookupComboBox

TDBLookupComboBox::TDBLookupComboBox(QWidget* parent) : QComboBox(parent), DataAware(this)
{
    registerDataAwareControlClasses();
    setEditable(false);
    // activated comes from a user's choice only; setCurrentIndex() in dataChange() doesn't lead
    // back to choose().
    connect(this, &QComboBox::activated, this, [this](int index) { choose(index); });
}

void TDBLookupComboBox::setListSource(db::DataSource* source)
{
    // Without this the former source would go on reloading the list.
    QObject::disconnect(sourceConnection_);
    listSource_ = source;
    if (source)
        sourceConnection_ = connect(source, &db::DataSource::dataSetChanged, this, [this] { reloadList(); });
    reloadList();
}

void TDBLookupComboBox::setKeyField(const QString& name)
{
    keyField_ = name;
    reloadList();
}

void TDBLookupComboBox::setListField(const QString& name)
{
    listField_ = name;
    reloadList();
}

void TDBLookupComboBox::reloadList()
{
    // Each reload connects to the dataset afresh, so the old connections go first; otherwise they
    // would pile up and one change would reload the list several times.
    for (auto& c : listConnections_)
        QObject::disconnect(c);
    listConnections_.clear();
    loading_ = true;
    clear();
    db::Query* list = listSource_ ? listSource_->dataSet() : nullptr;
    if (list) {
        listConnections_.push_back(connect(list, &db::Query::reset, this, [this] { reloadList(); }));
        listConnections_.push_back(connect(list, &db::Query::rowInserted, this, [this] { reloadList(); }));
        listConnections_.push_back(connect(list, &db::Query::rowRemoved, this, [this] { reloadList(); }));
        listConnections_.push_back(connect(list, &db::Query::recordChanged, this, [this] { reloadList(); }));
    }
    // A ListField such as "A;B" shows A only.
    const QString shown = listField_.section(';', 0, 0).trimmed();
    const db::Field* key = list && list->active() ? list->findField(keyField_) : nullptr;
    const db::Field* text = list && list->active() ? list->findField(shown) : nullptr;
    // Without an active list dataset and both of its fields the combo stays empty.
    if (key && text) {
        for (int r = 0; r < list->recordCount(); ++r) {
            QString caption;
            // displayText() takes no row number, so the caption is read inside readRow()'s
            // callback for row r.
            list->readRow(r, [&] { caption = text->displayText(); });
            // The key travels as the item's data, where keyValue() and dataChange() find it.
            addItem(caption, list->valueAt(r, key->index()));
        }
    }
    loading_ = false;
    // clear() lost the chosen row, so the link shows the field's value again among the new rows,
    // after loading_ is lowered.
    link_->reset();
}

QVariant TDBLookupComboBox::keyValue() const { return currentIndex() >= 0 ? itemData(currentIndex()) : QVariant(); }

void TDBLookupComboBox::choose(int index)
{
    if (loading_)
        return;
    if (!beginEdit()) {
        // The combo already shows the refused row; the reset puts back the field's own.
        link_->reset();
        return;
    }
    // Set again because entering edit state can show the record again and move the index back.
    setCurrentIndex(index);
    link_->modified();
    // A chosen row is written at once.
    if (writeBack())
        changed();
}

void TDBLookupComboBox::focusInEvent(QFocusEvent* e)
{
    QComboBox::focusInEvent(e);
    if (isExit(e->reason()))
        entered();
}

void TDBLookupComboBox::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    if (!isExit(e->reason()))
        return;
    if (writeBack())
        exited();
}

void TDBLookupComboBox::dataChange()
{
    const db::Field* f = field();
    int found = -1;
    if (f && !f->isNull()) {
        // Keys are compared as text, so a field and a list key held in different variant types can
        // still match. The first match wins; none leaves -1 and no row shown.
        const QString value = db::convert::toString(f->value());
        for (int i = 0; i < count(); ++i)
            if (db::convert::toString(itemData(i)) == value) {
                found = i;
                break;
            }
    }
    setCurrentIndex(found);
}

void TDBLookupComboBox::updateData()
{
    // With no row chosen keyValue() is an invalid QVariant, and that is what the field is given.
    if (db::Field* f = field())
        f->setValue(keyValue());
}

} // namespace kavro::framework
