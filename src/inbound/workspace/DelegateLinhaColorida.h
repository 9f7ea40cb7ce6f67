#pragma once
// How the workspace's grids draw a cell: regular text in the row's colour (white on navy when the
// row is selected), struck out where the row says so, and the ellipsis button of a button editor
// at the cell's right end, the text keeping the rest. A grid's delegate says only what a cell is.
#include <QColor>
#include <QRect>
#include <QStyledItemDelegate>

namespace kavro::inbound {

struct EstiloCelula {
    QColor cor = Qt::black;
    bool riscado = false;
    bool botao = false;          // the ellipsis button
};

class DelegateLinhaColorida : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // a cell with the button asks the button's room beside its text
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    virtual EstiloCelula estilo(const QModelIndex& index) const = 0;
};

// The button's place in a cell; a click inside it belongs to the button.
QRect retanguloBotaoReticencias(const QRect& celula);

} // namespace kavro::inbound
