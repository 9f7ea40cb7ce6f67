/*
 * Draws table cells in the colour and strike-out that estilo gives for the index, with an optional
 * "..." button at the right edge. sizeHint reserves the button's width, paint shortens the text by
 * the same width, and retanguloBotaoReticencias fixes where the button lies.
 */
#include "inbound/workspace/DelegateLinhaColorida.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace kavro::inbound {

namespace {

constexpr int kLarguraBotaoReticencias = 22;

} // namespace

QRect retanguloBotaoReticencias(const QRect& celula)
{
    // For a cell spanning x 0 to 99 the button covers 78 to 98, leaving one pixel free at the
    // right.
    return QRect(celula.right() - kLarguraBotaoReticencias + 1, celula.top() + 1, kLarguraBotaoReticencias - 1,
                 celula.height() - 2);
}

QSize DelegateLinhaColorida::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize tamanho = QStyledItemDelegate::sizeHint(option, index);
    if (estilo(index).botao)
        tamanho.rwidth() += kLarguraBotaoReticencias;
    return tamanho;
}

void DelegateLinhaColorida::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const EstiloCelula e = estilo(index);
    const bool selecionada = opt.state & QStyle::State_Selected;
    // The background is painted here, and the brush cleared below, so that the style does not
    // cover it with its own.
    painter->fillRect(opt.rect, selecionada ? QColor(Qt::darkBlue) : opt.palette.base().color());
    opt.font.setBold(false);
    opt.font.setItalic(false);
    opt.font.setStrikeOut(e.riscado);
    const QColor cor = selecionada ? QColor(Qt::white) : e.cor;
    opt.palette.setColor(QPalette::Text, cor);
    opt.palette.setColor(QPalette::HighlightedText, cor);
    opt.palette.setColor(QPalette::Highlight, QColor(Qt::darkBlue));
    opt.backgroundBrush = Qt::NoBrush;
    if (e.botao)
        opt.rect.setRight(opt.rect.right() - kLarguraBotaoReticencias);
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    opt.state &= ~QStyle::State_HasFocus;
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    if (e.botao) {
        QStyleOptionButton b;
        // Uses the untouched option.rect, since opt.rect has already been shortened.
        b.rect = retanguloBotaoReticencias(option.rect);
        b.text = QStringLiteral("...");
        b.state = QStyle::State_Enabled | QStyle::State_Raised;
        style->drawControl(QStyle::CE_PushButton, &b, painter, opt.widget);
    }
}

} // namespace kavro::inbound
