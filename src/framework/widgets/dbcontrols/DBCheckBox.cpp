/*
 * Ties a check box and a group of radio buttons to a dataset field through the DataAware base and
 * its link. The field comes in by dataChange(), which turns its value into a tick or a chosen
 * button, and goes out by updateData(), which turns the choice back into a value. A user's change
 * asks beginEdit() first and then reports userChanged(). When the focus leaves, exited() follows
 * only if writeBack() succeeds.
 */
#include "framework/widgets/dbcontrols/DBCheckBox.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kavro::framework {

// ---------------------------------------------------------------------------------------------
// TDBCheckBox

TDBCheckBox::TDBCheckBox(QWidget* parent) : QCheckBox(parent), DataAware(this)
{
    registerDataAwareControlClasses();
    // toggled fires for setChecked() as well as for a click, so userChanged() is left to
    // nextCheckState(), which only the user's action reaches.
    connect(this, &QCheckBox::toggled, this, [this] { changed(); });
}

void TDBCheckBox::nextCheckState()
{
    // Asked before the tick moves: a refusal leaves the box as it was.
    if (!beginEdit())
        return;
    QCheckBox::nextCheckState();
    userChanged();
}

void TDBCheckBox::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        writeBack();
        // Ignoring the event lets Enter go on to the parent widget once the field has been
        // written.
        e->ignore();
        return;
    }
    QCheckBox::keyPressEvent(e);
}

void TDBCheckBox::focusInEvent(QFocusEvent* e)
{
    QCheckBox::focusInEvent(e);
    if (isExit(e->reason()))
        entered();
}

void TDBCheckBox::focusOutEvent(QFocusEvent* e)
{
    QCheckBox::focusOutEvent(e);
    if (!isExit(e->reason()))
        return;
    if (writeBack())
        exited();
}

void TDBCheckBox::dataChange()
{
    const db::Field* f = field();
    bool on = false;
    if (f && !f->isNull()) {
        const QString v = f->dataType() == db::FieldType::Boolean ? (f->asBoolean() ? "True" : "False") : f->asString();
        // With "1;S" a field holding "s" matches the second value and ticks the box. A null field
        // skips all this and shows unticked.
        for (const QString& c : ValueChecked.split(';'))
            if (c.trimmed().compare(v, Qt::CaseInsensitive) == 0)
                on = true;
        // A Boolean field reads as "True" or "False", which a list such as "1;S" can't match, so
        // the field's own value decides.
        if (f->dataType() == db::FieldType::Boolean && ValueChecked.compare("True", Qt::CaseInsensitive) != 0)
            on = f->asBoolean();
    }
    setChecked(on);
}

void TDBCheckBox::updateData()
{
    db::Field* f = field();
    if (!f)
        return;
    if (f->dataType() == db::FieldType::Boolean) {
        f->setAsBoolean(isChecked());
        return;
    }
    // Only the first value of a list is written: "1;S" writes "1". An empty one clears the field.
    const QString v = (isChecked() ? ValueChecked : ValueUnchecked).section(';', 0, 0).trimmed();
    if (v.isEmpty())
        f->clear();
    else
        f->setValue(v);
}

// ---------------------------------------------------------------------------------------------
// TDBRadioGroup

TDBRadioGroup::TDBRadioGroup(QWidget* parent) : QGroupBox(parent), DataAware(this), group_(new QButtonGroup(this))
{
    registerDataAwareControlClasses();
    new QVBoxLayout(this);
    group_->setExclusive(true);
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) { clicked(id); });
}

void TDBRadioGroup::setItems(const QStringList& items)
{
    items_ = items;
    // A deleted button leaves the group and the layout by itself, so the new ones can take the ids
    // from 0 again.
    for (QRadioButton* b : buttons_)
        delete b;
    buttons_.clear();
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        b->setObjectName(QStringLiteral("%1_%2").arg(objectName()).arg(i));
        // The focus rests on the buttons, not on the box around them, so entering and leaving are
        // seen through this filter.
        b->installEventFilter(this);
        group_->addButton(b, i);
        layout()->addWidget(b);
        buttons_.push_back(b);
    }
    // The new buttons start unchecked; the link shows the field's value on them.
    link_->reset();
}

QRadioButton* TDBRadioGroup::button(int index) const
{
    return index >= 0 && index < int(buttons_.size()) ? buttons_[size_t(index)] : nullptr;
}

int TDBRadioGroup::itemIndex() const { return group_->checkedId(); }

void TDBRadioGroup::setItemIndex(int index)
{
    if (QRadioButton* b = button(index)) {
        b->setChecked(true);
        return;
    }
    // No item chosen.
    group_->setExclusive(false);
    // An exclusive group won't let its checked button be unchecked, hence the switch off around
    // this loop.
    for (QRadioButton* b : buttons_)
        b->setChecked(false);
    group_->setExclusive(true);
}

QString TDBRadioGroup::valueOf(int index) const
{
    if (index < 0)
        return {};
    // Values may be shorter than the items: with two values and three items, index 2 falls back to
    // its caption.
    if (index < values_.size())
        return values_[index];
    return index < items_.size() ? items_[index] : QString();
}

void TDBRadioGroup::clicked(int index)
{
    if (loading_)
        return;
    // Qt has already checked the clicked button by now, so a refusal must show the field's value
    // again.
    if (!beginEdit()) {
        link_->reset();
        return;
    }
    // Entering edit state can show the record again and undo the click, so the choice is set once
    // more.
    setItemIndex(index);
    userChanged();
    changed();
}

bool TDBRadioGroup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        auto* fe = static_cast<QFocusEvent*>(event);
        QWidget* now = QApplication::focusWidget();
        // Moving the focus from one button to another inside the group is not an exit and writes
        // nothing.
        if (isExit(fe->reason()) && !(now && isAncestorOf(now)) && writeBack())
            exited();
    } else if (event->type() == QEvent::FocusIn) {
        auto* fe = static_cast<QFocusEvent*>(event);
        if (isExit(fe->reason()) && !link_->isModified())
            entered();
    }
    return QGroupBox::eventFilter(watched, event);
}

void TDBRadioGroup::dataChange()
{
    const db::Field* f = field();
    // Stays -1 for a null field or a value no item has, which leaves every button unchecked.
    int found = -1;
    if (f && !f->isNull()) {
        const QString v = f->asString();
        for (int i = 0; i < items_.size(); ++i)
            if (valueOf(i).compare(v, Qt::CaseInsensitive) == 0) {
                found = i;
                break;
            }
    }
    setItemIndex(found);
}

void TDBRadioGroup::updateData()
{
    db::Field* f = field();
    if (!f)
        return;
    const QString v = valueOf(itemIndex());
    if (v.isEmpty())
        f->clear();
    else
        f->setValue(v);
}

} // namespace kavro::framework
