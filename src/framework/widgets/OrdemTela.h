#pragma once
// The keyboard order of a window as the clerk sees it: Tab goes through the fields top to bottom and,
// on one line, left to right; a panel, group or tab page is finished before the one beside or below it.
// A tab widget's tab bar comes before its current page, a grid and a memo are one stop each.
#include <QList>

class QWidget;

namespace kavro::framework {

// The controls Tab stops at, in screen order: visible, enabled and accepting the Tab focus.
QList<QWidget*> paradasTabulacao(QWidget* janela);

// Moves the focus to the next (or previous) stop after the focused control; false when the window
// has no stop.
bool focaProximaNaTela(QWidget* janela, bool avancar);

} // namespace kavro::framework
