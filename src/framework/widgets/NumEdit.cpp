/*
 * Holds the number solely as the line edit's text: Value() parses that text on every call, and
 * setValue() writes it back through fixedText(). Keys pass a filter before QLineEdit sees them, so
 * the steps in keyPressEvent() depend on their order. Gaining the focus rewrites the text in plain
 * form, and losing it runs the range check, which may take the focus back. While unfocused,
 * paintEvent() draws formattedText() instead of the stored text, so thousands separators stay out
 * of what is parsed.
 */
#include "framework/widgets/NumEdit.h"

#include "platform/ui/EventGuard.h"
#include "framework/widgets/TypedCharacter.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLocale>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace kavro::framework {
namespace {

// Set while a control takes the focus back, so that the control that had just received it does not
// run its own range check on the way out.
bool g_reclaimingFocus = false;

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// A value formatted as zero carries no sign.
QString withoutNegativeZero(QString text)
{
    // With two decimals -0.001 would read "-0,00" and becomes "0,00"; "-0,01" has a digit from 1
    // to 9 and keeps its sign.
    if (text.startsWith(QLatin1Char('-')) &&
        std::none_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); }))
        text.remove(0, 1);
    return text;
}

} // namespace

// The control starts as a formatted zero rather than empty, with the two decimals decimals_ begins
// with.
TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent)
{
    QLineEdit::setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setText(fixedText(0));
}

// Asked from the default QLocale on every call, so a changed default takes effect at once. Comma
// is the fallback for a locale that reports no decimal point.
QChar TNumEdit::decimalSeparator()
{
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QLatin1Char(',') : point.at(0);
}

double TNumEdit::readNumber(const QString& text, QChar decimalSeparator)
{
    QString number = QStringLiteral("0");
    bool separatorSeen = false;
    for (QChar c : text) {
        if (isDigit(c)) {
            number += c;
        } else if (c == decimalSeparator && !separatorSeen) {
            number += QLatin1Char('.');
            separatorSeen = true;
        }
    }
    double value = number.toDouble();
    if (value != 0 && text.startsWith(QLatin1Char('-')))
        value = -value;
    return value;
}

double TNumEdit::Value() const
{
    if (text() == objectName())
        return 0;
    return readNumber(text(), decimalSeparator());
}

// Rounds to decimals_, so what Value() reads back after setValue() is the rounded number, not the
// one passed in.
QString TNumEdit::fixedText(double value) const
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return withoutNegativeZero(locale.toString(value, 'f', decimals_));
}

// In a locale that groups with periods, 1234567.5 with two decimals gives "1.234.567,50".
QString TNumEdit::formattedText() const
{
    if (!showSeparator_)
        return fixedText(Value());
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return withoutNegativeZero(locale.toString(Value(), 'f', decimals_));
}

// The range is not checked here; a value outside it is stored and refused when the focus leaves.
void TNumEdit::setValue(double value)
{
    setText(fixedText(value));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setDecimals(int decimals)
{
    // Read before decimals_ changes, then formatted anew. Dropped digits do not come back: "12,34"
    // set to 0 decimals and back to 2 ends as "12,00".
    const double value = Value();
    decimals_ = std::clamp(decimals, 0, 255);
    setValue(value);
}

void TNumEdit::setShowSeparator(bool on)
{
    if (on == showSeparator_)
        return;
    // A repaint is enough, since the stored text carries no thousands separators either way.
    showSeparator_ = on;
    update();
}

void TNumEdit::setAlignment(Qt::Alignment alignment)
{
    if (alignment == QLineEdit::alignment())
        return;
    QLineEdit::setAlignment(alignment);
    if (hasFocus())
        selectAll();
}

bool TNumEdit::inRange() const
{
    // Limits are off just when both are 0. Setting MaxValue to 100 alone leaves MinValue at 0, so
    // negative values are then refused.
    if (minValue_ == 0 && maxValue_ == 0)
        return true;
    const double v = Value();
    return v <= maxValue_ && v >= minValue_;
}

// An empty text counts as wholly selected, which lets a minus be typed into it instead of toggling
// a sign.
bool TNumEdit::wholeTextSelected() const
{
    return selectedText().size() == text().size();
}

// With a selection this is its left end, where a typed character will land, whichever end the
// cursor is on.
int TNumEdit::caret() const
{
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

void TNumEdit::keyPressEvent(QKeyEvent* e)
{
    const QChar typed = typedCharacter(*e);
    if (typed.isNull() || typed.unicode() == 9) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QChar separator = decimalSeparator();
    const int start = caret();
    const bool allSelected = wholeTextSelected();
    QChar c = typed;

    // 1. filter
    if (c == QLatin1Char(',') || c == QLatin1Char('.'))
        c = separator;
    const char16_t u = c.unicode();
    bool accepted = u == 3 || u == kBackspace || u == 22 || u == 24 || c == QLatin1Char(',') || c == QLatin1Char('-') ||
                    c == QLatin1Char('.') || isDigit(c);
    // Keeps characters from landing before the minus sign: in "-12,00" with the caret at 0 and
    // nothing selected, 5 beeps while the minus key goes on to remove the sign.
    accepted = accepted && (Value() >= 0 || start != 0 || hasSelectedText() || c == QLatin1Char('-'));
    accepted = accepted && !(c == separator && decimals_ == 0);
    if (!accepted) {
        QApplication::beep();
        e->accept();
        return;
    }

    // 2. sign
    if (c == QLatin1Char('-') && !allSelected) {
        // Toggles the sign and moves the caret along with its digit: "12" with the caret at 1
        // becomes "-12" with the caret at 2. A zero value stays as it is and the key is swallowed.
        // With the whole text selected this step is skipped, so the minus replaces the text and
        // starts a new negative number.
        const double value = Value();
        if (value > 0) {
            setText(QLatin1Char('-') + text());
            setCursorPosition(start + 1);
        } else if (value < 0) {
            setText(text().mid(1));
            setCursorPosition(std::max(0, start - 1));
        }
        e->accept();
        return;
    }

    // 3. decimal separator
    if (c == separator) {
        // A second separator is not inserted; the caret jumps past the existing one.
        const int existing = int(text().indexOf(separator));
        if (existing >= 0 && !allSelected) {
            setCursorPosition(existing + 1);
            e->accept();
            return;
        }
        // Leaves at most decimals_ characters after the new separator: with two decimals, "123456"
        // with the caret at 2 is cut to "1234" and then becomes "12,34".
        if (!allSelected && start + decimals_ < text().size()) {
            setText(text().left(start + decimals_));
            setCursorPosition(start);
        }
    }

    // 4. decimal limit
    if (isDigit(c)) {
        const int p = int(text().indexOf(separator)) + 1;   // counted from 1, 0 without a separator
        // Applies once the decimals are full and the caret is among them. With two decimals and
        // "12,34", typing 9 at caret 3 drops the 4 and gives "12,93"; at the end of the text the
        // key beeps.
        if (p > 0 && start >= p && text().size() - p >= decimals_ && !hasSelectedText()) {
            if (start < text().size()) {
                QString t = text();
                t.chop(1);
                setText(t);
                setCursorPosition(start);
            } else {
                QApplication::beep();
                e->accept();
                return;
            }
        }
    }

    // 5. the key types c
    if (c == typed) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    // The typed comma or period was mapped to the other character, so QLineEdit gets a substitute
    // event carrying the separator. The original event is accepted by hand because the base class
    // does not see it.
    QKeyEvent replaced(QEvent::KeyPress, c == QLatin1Char(',') ? Qt::Key_Comma : Qt::Key_Period,
                       e->modifiers() & Qt::ShiftModifier, QString(c));
    QLineEdit::keyPressEvent(&replaced);
    e->accept();
}

void TNumEdit::focusInEvent(QFocusEvent* e)
{
    // typing starts from the plain number, without thousands separators
    setText(fixedText(Value()));
    QLineEdit::focusInEvent(e);
    selectAll();
    // Remembered because the press that follows would place the caret and undo the selection;
    // mousePressEvent() selects again after the base class has run.
    focusedByMouse_ = e->reason() == Qt::MouseFocusReason;
}

void TNumEdit::mousePressEvent(QMouseEvent* e)
{
    QLineEdit::mousePressEvent(e);
    // the click that brings the focus selects the whole number, and so does a click on an empty
    // value (0): the digits typed replace it, never follow it
    if (focusedByMouse_ || Value() == 0) {
        focusedByMouse_ = false;
        selectAll();
    }
}

void TNumEdit::focusOutEvent(QFocusEvent* e)
{
    focusedByMouse_ = false;
    QWidget* next = QApplication::focusWidget();
    // The check runs just for a move to another widget of the same window, so switching windows or
    // opening a popup does not trigger it.
    const bool leavesWithinWindow = next && next != this && next->window() == window() &&
                                    e->reason() != Qt::ActiveWindowFocusReason &&
                                    e->reason() != Qt::PopupFocusReason;
    if (g_reclaimingFocus || !leavesWithinWindow || inRange()) {
        QLineEdit::focusOutEvent(e);
        update();
        return;
    }
    {
        const QSignalBlocker noExit(this);   // the value is refused: no editing-finished
        QLineEdit::focusOutEvent(e);
    }
    // The handler runs before the focus is taken back, so whatever it does to the focus is
    // overridden below.
    if (OnOutOfRange)
        ui::guard([&] { OnOutOfRange(*this); });
    else
        QApplication::beep();
    // The flag need only span this call, because setFocus() delivers the other control's focus-out
    // before it returns.
    g_reclaimingFocus = true;
    setFocus(Qt::OtherFocusReason);
    g_reclaimingFocus = false;
    selectAll();
}

void TNumEdit::paintEvent(QPaintEvent* e)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(e);
        return;
    }
    // Draws the style's own frame and then the formatted number, leaving text() untouched.
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    r = r.marginsRemoved(textMargins());
    r.adjust(2, 0, -2, 0);
    painter.setClipRect(r);
    painter.setPen(palette().color(isEnabled() ? QPalette::Normal : QPalette::Disabled, QPalette::Text));
    painter.setFont(font());
    painter.drawText(r, int((Alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter), formattedText());
}

} // namespace kavro::framework
