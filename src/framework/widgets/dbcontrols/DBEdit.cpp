/*
 * A line edit bound to a dataset field, with variants for numbers, currency and dates. While
 * focused it shows the field's edit text, otherwise its display text; fieldText() makes that
 * choice and the variants override it. Keys that would change the text pass through
 * keyPressEvent(), which checks the character and asks beginEdit() before the base class sees
 * them. Enter and leaving the control call writeBack(), and updateData() stores the text. The date
 * edit adds a mask, cursor placement and a calendar popup.
 */
#include "framework/widgets/dbcontrols/DBEdit.h"

#include "platform/format/DisplayFormat.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace kavro::framework {

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent), DataAware(this)
{
    registerDataAwareControlClasses();
    // textEdited comes only from the user's editing, textChanged from setText() too, so only the
    // first marks the control as modified.
    connect(this, &QLineEdit::textEdited, this, [this] { userChanged(); });
    connect(this, &QLineEdit::textChanged, this, [this] { changed(); });
}

bool TDBEdit::isEditingKey(const QKeyEvent* e)
{
    if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete)
        return true;
    if (e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Undo)
        || e->matches(QKeySequence::Redo))
        return true;
    const QString t = e->text();
    // Ctrl and Alt combinations are shortcuts, not typing; the editing ones were matched above.
    return !t.isEmpty() && t[0].isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

bool TDBEdit::acceptsCharacter(QChar c) const
{
    const db::Field* f = field();
    // Only a numeric field without a mask limits its characters; whether they form a number isn't
    // checked here.
    if (!f || !inputMask().isEmpty() || (f->dataType() != db::FieldType::Integer && f->dataType() != db::FieldType::Float))
        return true;
    return c.isDigit() || c == ',' || c == '.' || c == '-' || c == '+' || c == ' ';
}

void TDBEdit::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // The field is written before the base class handles Enter, so handlers of returnPressed
        // run after the attempt.
        writeBack();
        QLineEdit::keyPressEvent(e);
        return;
    }
    // The first Escape drops the pending text and shows the field's value again; with nothing
    // pending the key takes the ordinary path below.
    if (e->key() == Qt::Key_Escape && link_->isModified()) {
        link_->reset();
        selectAll();
        e->ignore();
        return;
    }
    if (isEditingKey(e) && !isReadOnly()) {
        const QString t = e->text();
        if (!t.isEmpty() && t[0].isPrint() && !acceptsCharacter(t[0])) {
            QApplication::beep();
            e->accept();
            return;
        }
        // Edit state must be granted before the text changes; a refused key is accepted here so
        // that it goes no further.
        if (!beginEdit()) {
            e->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}

void TDBEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    // Text typed but not yet written is left alone, as loading the field's text would lose it.
    if (!link_->isModified()) {
        loading_ = true;
        if (const db::Field* f = field())
            setText(fieldText(*f, true));
        loading_ = false;
        // Arriving by Tab selects the whole text for typing over; a click keeps its cursor.
        if (e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason)
            selectAll();
    }
    if (isExit(e->reason()))
        entered();
}

void TDBEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (!isExit(e->reason()))
        return;
    // A failed write keeps what was typed on show and doesn't report an exit.
    if (!writeBack())
        return;
    // Only the form changes here, from edit text to display text, so it is done under loading_.
    loading_ = true;
    if (const db::Field* f = field())
        setText(fieldText(*f, false));
    loading_ = false;
    exited();
}

QString TDBEdit::fieldText(const db::Field& f, bool focused) const { return focused ? f.text() : f.displayText(); }

void TDBEdit::dataChange()
{
    const db::Field* f = field();
    if (!f) {
        if (!text().isEmpty())
            setText(QString());
        return;
    }
    // Setting the length again would drop the selection the user is typing over.
    const int length = f->dataType() == db::FieldType::String && f->size() > 0 ? f->size() : 32767;
    // A String field of size 40 allows 40 characters; other types, and a size of 0, allow 32767.
    if (maxLength() != length)
        setMaxLength(length);
    if (QLineEdit::alignment() != f->effectiveAlignment())
        QLineEdit::setAlignment(f->effectiveAlignment());
    const QString shown = fieldText(*f, hasFocus());
    // setText() drops the selection and sends the cursor to the end, so an equal text isn't set
    // again.
    if (shown != text())
        setText(shown);
}

void TDBEdit::setControlValue(const QVariant& v)
{
    // setText() would leave the cursor at the end.
    const int pos = cursorPosition();
    setText(v.toString());
    setCursorPosition(pos);
}

void TDBEdit::updateData()
{
    if (db::Field* f = field())
        f->setText(text());
}

TcxDBCalcEdit::TcxDBCalcEdit(QWidget* parent) : TDBEdit(parent)
{
    QLineEdit::setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

bool TcxDBCalcEdit::acceptsCharacter(QChar c) const
{
    // Holds whatever the field's type, and refuses the blank that the base class lets through.
    return c.isDigit() || c == ',' || c == '.' || c == '-' || c == '+';
}

QString TcxDBCurrencyEdit::fieldText(const db::Field& f, bool focused) const
{
    const bool numero = f.dataType() == db::FieldType::Float || f.dataType() == db::FieldType::Integer;
    // The fixed format is a fallback for an unfocused number: a field's own format or onGetText
    // goes first, and a null is not formatted as a number.
    if (focused || !numero || !f.displayFormat.isEmpty() || f.onGetText || f.isNull())
        return TcxDBCalcEdit::fieldText(f, focused);
    return format::formatFloat(QStringLiteral(",0.00"), f.asFloat());
}

TDBDateEdit::TDBDateEdit(QWidget* parent) : TDBEdit(parent)
{
    setInputMask(QStringLiteral("99/99/9999;_"));
}

// The focus makes no difference, since the mask needs the same ten-character form in both states.
// An invalid date gives an empty text.
QString TDBDateEdit::fieldText(const db::Field& f, bool) const
{
    const QDate d = f.asDate();
    return d.isValid() ? d.toString("dd/MM/yyyy") : QString();
}

void TDBDateEdit::updateData()
{
    db::Field* f = field();
    if (!f)
        return;
    QString digits = text();
    // An empty masked date still returns its separators, "//", so emptiness is judged by the
    // digits. A partial date goes on to setText().
    digits.remove(QRegularExpression("[^0-9]"));
    if (digits.isEmpty())
        f->clear();
    else
        f->setText(text());
}

void TDBDateEdit::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F4 || (e->key() == Qt::Key_Down && (e->modifiers() & Qt::AltModifier))) {
        showCalendar();
        e->accept();
        return;
    }
    // a digit typed past the first blank of the date (the focus came with the cursor at the end of
    // an empty date) goes where the next digit belongs, as a click there would put it
    if (!hasSelectedText() && !e->text().isEmpty() && e->text()[0].isDigit() && !isReadOnly()) {
        // entering edit state shows the record again, which moves the cursor: enter it first
        if (!beginEdit()) {
            e->accept();
            return;
        }
        // displayText() keeps the mask's blanks, which text() leaves out. In "12/__/____" the
        // first blank is at 3, so a cursor at 10 moves back to 3.
        const qsizetype vazio = displayText().indexOf(QLatin1Char('_'));
        if (vazio >= 0 && cursorPosition() > vazio)
            setCursorPosition(int(vazio));
    }
    TDBEdit::keyPressEvent(e);
}

void TDBDateEdit::mousePressEvent(QMouseEvent* e)
{
    // The base class places the cursor from the click first; the correction below works on that
    // position.
    TDBEdit::mousePressEvent(e);
    // a click in the blank part of the date puts the cursor where the next digit goes
    if (hasSelectedText())
        return;
    const qsizetype vazio = displayText().indexOf(QLatin1Char('_'));
    if (vazio >= 0 && cursorPosition() > vazio)
        setCursorPosition(int(vazio));
}

void TDBDateEdit::showCalendar()
{
    // Edit state is taken before the calendar opens, so a refusal shows no popup.
    if (isReadOnly() || !beginEdit())
        return;
    auto* popup = new QWidget(this, Qt::Popup);
    // Closing the popup deletes it, along with the calendar and the layout it owns.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* calendar = new QCalendarWidget(popup);
    layout->addWidget(calendar);
    const QDate current = QDate::fromString(text(), "dd/MM/yyyy");
    // An empty or partial date doesn't parse, and the calendar keeps its default day.
    if (current.isValid())
        calendar->setSelectedDate(current);
    QPointer<TDBDateEdit> self(this);
    connect(calendar, &QCalendarWidget::activated, popup, [self, popup](const QDate& d) {
        if (self) {
            self->setText(d.toString("dd/MM/yyyy"));
            // setText() emits no textEdited, so the change must be marked by hand or the link
            // wouldn't know of it.
            self->userChanged();
        }
        popup->close();
    });
    popup->move(mapToGlobal(QPoint(0, height())));
    popup->show();
    calendar->setFocus();
}

} // namespace kavro::framework
