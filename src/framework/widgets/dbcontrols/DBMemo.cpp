/*
 * Ties a plain-text editor to one field. dataChange fills the text from the field; a key that
 * would alter it first asks beginEdit for edit state, textChanged then reports the change through
 * userChanged, and a real loss of focus stores the text with writeBack, with exited running only
 * if that succeeds. The shared flag loading_ separates text coming from the field from text the
 * user enters.
 */
#include "framework/widgets/dbcontrols/DBMemo.h"

#include "framework/widgets/dbcontrols/DBEdit.h"

#include "platform/db/Field.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTextCursor>
#include <algorithm>

namespace kavro::framework {

TDBMemo::TDBMemo(QWidget* parent) : QPlainTextEdit(parent), DataAware(this)
{
    registerDataAwareControlClasses();
    // Tab goes to the next field; Ctrl+Tab types a tab character
    setTabChangesFocus(true);
    // The signal also fires when the program sets the text, so loading_ keeps a record being shown
    // from counting as input; changed() runs in both cases.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!loading_) {
            // the text holds no more than its column: what is typed or pasted beyond it is dropped
            const db::Field* f = field();
            // 0 means no limit, as for a blob, a field that is not a string, or no field.
            const int limite = f && !f->isBlob() && f->dataType() == db::FieldType::String ? f->size() : 0;
            if (limite > 0 && toPlainText().size() > limite) {
                const int pos = std::min(textCursor().position(), limite);
                // Without the blocker, setPlainText would re-enter this handler. It also sends the
                // cursor home, hence pos: with a limit of 10, a cursor at 12 returns to 10.
                QSignalBlocker bloqueio(this);
                setPlainText(toPlainText().left(limite));
                QTextCursor c = textCursor();
                c.setPosition(pos);
                setTextCursor(c);
            }
            userChanged();
        }
        changed();
    });
}

void TDBMemo::keyPressEvent(QKeyEvent* e)
{
    const QString t = e->text();
    const bool editing = e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete || e->key() == Qt::Key_Return
                      || e->key() == Qt::Key_Enter || e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut)
                      || (!t.isEmpty() && t[0].isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)));
    if (e->key() == Qt::Key_Escape && link_->isModified()) {
        link_->reset();
        e->ignore();
        return;
    }
    // A refused edit swallows the key, so the text never departs from the record.
    if (editing && !isReadOnly() && !beginEdit()) {
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Tab && (e->modifiers() & Qt::ControlModifier)) {
        if (!isReadOnly() && beginEdit())
            insertPlainText(QStringLiteral("\t"));
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void TDBMemo::focusInEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusInEvent(e);
    if (isExit(e->reason()))
        entered();
}

void TDBMemo::focusOutEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusOutEvent(e);
    if (!isExit(e->reason()))
        return;
    if (writeBack())
        exited();
}

void TDBMemo::dataChange()
{
    const db::Field* f = field();
    QString text;
    if (f)
        text = f->isBlob() ? QString::fromUtf8(f->asBytes()) : f->asString();
    if (text != toPlainText())
        setPlainText(text);
}

void TDBMemo::setControlValue(const QVariant& v)
{
    const int pos = textCursor().position();
    setPlainText(v.toString());
    QTextCursor c = textCursor();
    c.setPosition(std::min(pos, int(toPlainText().size())));
    setTextCursor(c);
}

void TDBMemo::updateData()
{
    db::Field* f = field();
    if (!f)
        return;
    const QString text = toPlainText();
    if (f->isBlob())
        f->setAsBytes(text.isEmpty() ? QByteArray() : text.toUtf8());
    else
        f->setValue(text);
}

} // namespace kavro::framework
