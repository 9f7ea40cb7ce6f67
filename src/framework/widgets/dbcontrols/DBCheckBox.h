#pragma once
// Data-aware choices.
//   TDBCheckBox (TcxDBCheckBox)      checked when the field holds one of ValueChecked ("1;S": any of
//                                    them, compared without case); writes ValueChecked's first value
//                                    or ValueUnchecked's
//   TDBRadioGroup (TcxDBRadioGroup)  one button per item; the field holds the value of the chosen one
//                                    (Values, or the item's caption when Values is empty)
// Both write their field when the focus leaves them (or the dataset asks before a post).
#include "framework/widgets/dbcontrols/DataAware.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QStringList>

class QRadioButton;
class QButtonGroup;

namespace kavro::framework {

class TDBCheckBox : public QCheckBox, public DataAware {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(QString ValueChecked MEMBER ValueChecked)
    Q_PROPERTY(QString ValueUnchecked MEMBER ValueUnchecked)

public:
    explicit TDBCheckBox(QWidget* parent = nullptr);

    QString ValueChecked = QStringLiteral("True");
    QString ValueUnchecked = QStringLiteral("False");

protected:
    void nextCheckState() override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    void dataChange() override;
    void updateData() override;
    QVariant controlValue() const override { return isChecked(); }
    void setControlValue(const QVariant& v) override { setChecked(v.toBool()); }
};

class TcxDBCheckBox : public TDBCheckBox {
    Q_OBJECT

public:
    using TDBCheckBox::TDBCheckBox;
};

class TDBRadioGroup : public QGroupBox, public DataAware {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(int ItemIndex READ itemIndex WRITE setItemIndex)

public:
    explicit TDBRadioGroup(QWidget* parent = nullptr);

    void setItems(const QStringList& items);
    const QStringList& items() const { return items_; }
    void setValues(const QStringList& values) { values_ = values; link_->reset(); }
    const QStringList& values() const { return values_; }
    int itemIndex() const;
    void setItemIndex(int index);
    QRadioButton* button(int index) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    void dataChange() override;
    void updateData() override;
    QVariant controlValue() const override { return itemIndex(); }
    void setControlValue(const QVariant& v) override { setItemIndex(v.toInt()); }

private:
    QString valueOf(int index) const;
    void clicked(int index);

    QStringList items_;
    QStringList values_;
    QButtonGroup* group_;
    std::vector<QRadioButton*> buttons_;
};

class TcxDBRadioGroup : public TDBRadioGroup {
    Q_OBJECT

public:
    using TDBRadioGroup::TDBRadioGroup;
};

} // namespace kavro::framework
