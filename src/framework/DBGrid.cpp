/*
 * Adds a read-only switch and column selection by number to a table view.
 */
#include "framework/DBGrid.h"

namespace kavro::framework {

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent), editableTriggers_(editTriggers()) {}

void TDBGrid::setReadOnly(bool readOnly)
{
    // Without this return, a second setReadOnly(true) would save NoEditTriggers as the triggers to
    // restore, and the grid could not become editable again.
    if (readOnly == readOnly_)
        return;
    if (readOnly) {
        editableTriggers_ = editTriggers();
        setEditTriggers(NoEditTriggers);
    } else {
        setEditTriggers(editableTriggers_);
    }
    readOnly_ = readOnly;
}

int TDBGrid::SelectedIndex() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : -1;
}

void TDBGrid::setSelectedIndex(int column)
{
    if (!model())
        return;
    const QModelIndex current = currentIndex();
    // The current row is kept, or row 0 used when there is none.
    const int row = current.isValid() ? current.row() : 0;
    const QModelIndex target = model()->index(row, column, current.parent());
    if (target.isValid())
        setCurrentIndex(target);
}

} // namespace kavro::framework
