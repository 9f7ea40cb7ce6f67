#pragma once
// Keys as the screens' key-press handlers see them: one typed character, Enter as character 13,
// Backspace as 8, Escape as 27 and Ctrl+letter as the control characters 1 to 26. Keys that type
// nothing (arrows, Delete, function keys) have no character.
#include <QChar>
#include <QKeyEvent>

namespace kavro::framework {

inline constexpr char16_t kEnter = 13;
inline constexpr char16_t kBackspace = 8;
inline constexpr char16_t kEscape = 27;

// The character a key event types; a null QChar for keys that type none.
QChar typedCharacter(const QKeyEvent& event);

// A key event that types `c`, for handlers that replace the typed character.
QKeyEvent keyEventFor(QChar c, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

} // namespace kavro::framework
