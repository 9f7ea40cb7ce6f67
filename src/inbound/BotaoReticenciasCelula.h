#pragma once
// The ellipsis button of a grid cell, as the grids' button editors show it: drawn at the cell's
// right end while the text keeps the rest; a click inside it belongs to the button.
#include <QRect>

class QPainter;
class QStyle;
class QStyleOptionViewItem;
class QWidget;

namespace kavro::inbound {

QRect retanguloBotaoReticencias(const QRect& celula);
// Leaves the button its room in the item about to be drawn.
void reservaBotaoReticencias(QStyleOptionViewItem& item);
void desenhaBotaoReticencias(QPainter* painter, const QRect& celula, QStyle* style, const QWidget* widget);

} // namespace kavro::inbound
