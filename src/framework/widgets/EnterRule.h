#pragma once
// The Enter rule: Enter moves to the next field. A form that previews the keys decides by its active
// control: a control that keeps Enter gets it, a data grid steps to its next column and gets it, and
// from any other control the key is consumed and the focus moves to the next control in tab order.
// Each base form carries one variant of the rule.
#include <QChar>

class QAbstractItemView;
class QWidget;

namespace kavro::framework {

enum class EnterVariant {
    A,   // nothing keeps Enter but the data grid, which steps its column
    B,   // memos keep Enter (a new line); the data grid steps its column
    C,   // memos and the inner control of the second-generation grid keep Enter; the data grid steps
    D,   // nothing keeps Enter: it always moves to the next control, also from a grid
    E,   // as A; with no active control at all the key passes unchanged
};

// What the active control counts as.
enum class ActiveControlKind {
    None,       // the form has no active control
    Memo,       // multi-line text (QPlainTextEdit, QTextEdit)
    DataGrid,   // TDBGrid, or a cell editor inside one
    GridSite,   // any other item view, or a cell editor inside one
    Other,
};

enum class EnterAction {
    PassKey,          // the control gets the key
    StepGridColumn,   // the grid's column moves one to the right (wrapping), and the grid gets the key;
                      // from a cell editor the step ends the edit and the key is consumed
    MoveFocus,        // the key is consumed and the focus moves on
};

ActiveControlKind classifyActiveControl(const QWidget* active);
EnterAction enterAction(EnterVariant variant, ActiveControlKind kind);

// The item view the active control belongs to (itself, or the view whose cell editor it is).
QAbstractItemView* owningItemView(QWidget* active);

// Moves the current cell of a grid one visible column to the right; from the last it wraps to the
// first. Nothing happens without a current cell.
void stepGridColumn(QAbstractItemView* view);

} // namespace kavro::framework
