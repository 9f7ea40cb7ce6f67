/*
 * Works out what Enter does for the active control and carries out the column step in grids.
 * classifyActiveControl reduces the widget to a kind, using owningItemView to find the grid behind
 * a cell editor, and enterAction maps that kind and the form's variant to an action. The functions
 * keep no state; consuming the key and moving the focus are left to the caller.
 */
#include "framework/widgets/EnterRule.h"

#include "framework/widgets/DBGrid.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>

namespace kavro::framework {

QAbstractItemView* owningItemView(QWidget* active)
{
    for (QWidget* w = active; w; w = w->parentWidget()) {
        if (auto* view = qobject_cast<QAbstractItemView*>(w))
            return view;
        // Tested after the cast, so a view that is itself a window is still found, while a dialog
        // whose parent is a grid does not count as part of that grid.
        if (w->isWindow())
            break;
    }
    return nullptr;
}

ActiveControlKind classifyActiveControl(const QWidget* active)
{
    if (!active)
        return ActiveControlKind::None;
    // Memos come before the item view test, so a multi-line editor inside a grid cell counts as
    // Memo.
    if (qobject_cast<const QPlainTextEdit*>(active) || qobject_cast<const QTextEdit*>(active))
        return ActiveControlKind::Memo;
    if (QAbstractItemView* view = owningItemView(const_cast<QWidget*>(active)))
        return qobject_cast<TDBGrid*>(view) ? ActiveControlKind::DataGrid : ActiveControlKind::GridSite;
    return ActiveControlKind::Other;
}

EnterAction enterAction(EnterVariant variant, ActiveControlKind kind)
{
    switch (variant) {
    case EnterVariant::D:
        return EnterAction::MoveFocus;
    case EnterVariant::E:
        if (kind == ActiveControlKind::None)
            return EnterAction::PassKey;
        [[fallthrough]];
    case EnterVariant::A:
        return kind == ActiveControlKind::DataGrid ? EnterAction::StepGridColumn : EnterAction::MoveFocus;
    case EnterVariant::B:
        if (kind == ActiveControlKind::Memo)
            return EnterAction::PassKey;
        return kind == ActiveControlKind::DataGrid ? EnterAction::StepGridColumn : EnterAction::MoveFocus;
    case EnterVariant::C:
        if (kind == ActiveControlKind::Memo || kind == ActiveControlKind::GridSite)
            return EnterAction::PassKey;
        return kind == ActiveControlKind::DataGrid ? EnterAction::StepGridColumn : EnterAction::MoveFocus;
    }
    return EnterAction::MoveFocus;
}

void stepGridColumn(QAbstractItemView* view)
{
    if (!view || !view->model())
        return;
    const QModelIndex current = view->currentIndex();
    if (!current.isValid())
        return;
    QAbstractItemModel* model = view->model();
    const int columns = model->columnCount(current.parent());

    // columns in the order the user sees them, hidden ones left out
    QList<int> order;
    QHeaderView* header = nullptr;
    if (auto* table = qobject_cast<QTableView*>(view))
        header = table->horizontalHeader();
    else if (auto* tree = qobject_cast<QTreeView*>(view))
        header = tree->header();
    for (int visual = 0; visual < columns; ++visual) {
        const int logical = header ? header->logicalIndex(visual) : visual;
        if (logical < 0 || (header && header->isSectionHidden(logical)))
            continue;
        order << logical;
    }
    if (order.isEmpty())
        return;
    const int at = order.indexOf(current.column());
    // With the visible order 2, 0, 3 the step goes from column 0 to 3, and from 3 back to 2. A
    // hidden current column is not in the list (at is -1) and also leads to the first.
    const int next = (at < 0 || at + 1 >= order.size()) ? order.front() : order[at + 1];
    view->setCurrentIndex(model->index(current.row(), next, current.parent()));
}

} // namespace kavro::framework
