#pragma once
// Single-line data-aware editors. Without the focus they show the field's display text (its display
// format); with it, the edit text that the user types over.
//   TDBEdit                              any field
//   TcxDBCalcEdit, TcxDBCurrencyEdit,    numbers: only digits, sign and separators are typed
//   TcxDBSpinEdit
//   TDBDateEdit, TcxDBDateEdit           dates "dd/mm/yyyy" (Alt+Down or F4 opens a calendar)
#include "framework/widgets/dbcontrols/DataAware.h"

#include <QLineEdit>

namespace kavro::framework {

class TDBEdit : public QLineEdit, public DataAware {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)

public:
    explicit TDBEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    void dataChange() override;
    void updateData() override;
    QVariant controlValue() const override { return text(); }
    void setControlValue(const QVariant& v) override;

    // The text shown for the field with and without the focus.
    virtual QString fieldText(const db::Field& f, bool focused) const;
    // Whether a typed character may enter the text.
    // A field of numbers takes digits, signs and separators only; any other field any character.
    virtual bool acceptsCharacter(QChar c) const;
    static bool isEditingKey(const QKeyEvent* event);
};

class TcxDBCalcEdit : public TDBEdit {
    Q_OBJECT

public:
    explicit TcxDBCalcEdit(QWidget* parent = nullptr);

protected:
    bool acceptsCharacter(QChar c) const override;
};

class TcxDBCurrencyEdit : public TcxDBCalcEdit {
    Q_OBJECT

public:
    using TcxDBCalcEdit::TcxDBCalcEdit;

protected:
    // An amount whose field has no display format of its own reads with two decimals (1.234,56).
    QString fieldText(const db::Field& f, bool focused) const override;
};

class TcxDBSpinEdit : public TcxDBCalcEdit {
    Q_OBJECT

public:
    using TcxDBCalcEdit::TcxDBCalcEdit;
};

class TDBDateEdit : public TDBEdit {
    Q_OBJECT

public:
    explicit TDBDateEdit(QWidget* parent = nullptr);
    // Opens the calendar under the control; a chosen day is typed in.
    void showCalendar();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void updateData() override;
    QString fieldText(const db::Field& f, bool focused) const override;
    bool acceptsCharacter(QChar c) const override { return c.isDigit(); }
};

class TcxDBDateEdit : public TDBDateEdit {
    Q_OBJECT

public:
    using TDBDateEdit::TDBDateEdit;
};

} // namespace kavro::framework
