/*
 * Turns a key press into the one character it types, and a character back into a key press that
 * types it. The two agree on control characters, so 3 goes both ways as Ctrl+C.
 */
#include "framework/widgets/TypedCharacter.h"

namespace kavro::framework {

QChar typedCharacter(const QKeyEvent& e)
{
    const Qt::KeyboardModifiers mods = e.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    switch (e.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods & (Qt::AltModifier | Qt::MetaModifier))
            return {};
        return QChar(mods & Qt::ControlModifier ? char16_t(10) : kEnter);
    case Qt::Key_Backspace: return QChar(kBackspace);
    case Qt::Key_Escape: return QChar(kEscape);
    case Qt::Key_Tab: return QChar(char16_t(9));
    default: break;
    }
    // The letter's place in the alphabet is its character: Ctrl+C gives Key_A + 2 - Key_A + 1 = 3.
    if (mods == Qt::ControlModifier && e.key() >= Qt::Key_A && e.key() <= Qt::Key_Z)
        return QChar(char16_t(e.key() - Qt::Key_A + 1));
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {};
    const QString text = e.text();
    if (text.isEmpty() || text.at(0).unicode() == 127)
        return {};
    return text.at(0);
}

QKeyEvent keyEventFor(QChar c, Qt::KeyboardModifiers modifiers)
{
    int key = Qt::Key_unknown;
    switch (c.unicode()) {
    case kEnter: key = Qt::Key_Return; break;
    case kBackspace: key = Qt::Key_Backspace; break;
    case kEscape: key = Qt::Key_Escape; break;
    case 9: key = Qt::Key_Tab; break;
    default:
        if (c.unicode() >= 1 && c.unicode() <= 26) {
            key = Qt::Key_A + c.unicode() - 1;
            modifiers |= Qt::ControlModifier;
        } else if (c.unicode() >= 0x20 && c.unicode() < 0x7f) {
            key = c.toUpper().unicode();
        }
        break;
    }
    return QKeyEvent(QEvent::KeyPress, key, modifiers, QString(c));
}

} // namespace kavro::framework
