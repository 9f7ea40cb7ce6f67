/*
 * Places and draws an ellipsis button at the right end of a grid cell and shortens the item's text
 * area to match. The two agree only because both use the same width constant.
 */
#include "inbound/BotaoReticenciasCelula.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionViewItem>

namespace kavro::inbound {

namespace {

constexpr int kLarguraBotaoReticencias = 22;

} // namespace

QRect retanguloBotaoReticencias(const QRect& celula)
{
    // QRect::right() is the last pixel inside: for a cell over 0 to 99 the button covers 78 to 98,
    // and the shortened item ends at 77.
    return QRect(celula.right() - kLarguraBotaoReticencias + 1, celula.top() + 1, kLarguraBotaoReticencias - 1,
                 celula.height() - 2);
}

void reservaBotaoReticencias(QStyleOptionViewItem& item) { item.rect.setRight(item.rect.right() - kLarguraBotaoReticencias); }

void desenhaBotaoReticencias(QPainter* painter, const QRect& celula, QStyle* style, const QWidget* widget)
{
    QStyleOptionButton b;
    b.rect = retanguloBotaoReticencias(celula);
    b.text = QStringLiteral("...");
    b.state = QStyle::State_Enabled | QStyle::State_Raised;
    style->drawControl(QStyle::CE_PushButton, &b, painter, widget);
}

} // namespace kavro::inbound
