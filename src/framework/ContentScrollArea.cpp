/*
 * Sizes a scroll area to its content and fits a window into its screen. The two work together: the
 * area asks for the full size, and when ajustaJanelaNaTela shrinks the window, the area scrolls
 * what no longer fits.
 */
#include "framework/ContentScrollArea.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace kavro::framework {

ContentScrollArea::ContentScrollArea(QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setFocusPolicy(Qt::NoFocus);
    setBackgroundRole(QPalette::Window);
    viewport()->setBackgroundRole(QPalette::Window);
}

QSize ContentScrollArea::sizeHint() const
{
    const QWidget* conteudo = widget();
    if (!conteudo)
        return QScrollArea::sizeHint();
    const int borda = 2 * frameWidth();
    return conteudo->sizeHint().expandedTo(conteudo->minimumSizeHint()) + QSize(borda, borda);
}

void ajustaJanelaNaTela(QWidget* janela)
{
    QScreen* tela = janela->screen() ? janela->screen() : QGuiApplication::primaryScreen();
    if (!tela)
        return;
    const QRect area = tela->availableGeometry();
    const QSize margens = janela->frameGeometry().size() - janela->size();
    const QSize cabe = (area.size() - margens).expandedTo(QSize(1, 1));
    // With 688 pixels free, a window 900 high with a minimum of 700 becomes 688: both values are
    // cut to the free space first.
    const QSize tamanho = janela->size().boundedTo(cabe).expandedTo(janela->minimumSize().boundedTo(cabe));
    if (tamanho != janela->size()) {
        // The minimum has to drop before the resize, since Qt does not size a widget below it.
        if (janela->minimumWidth() > tamanho.width() || janela->minimumHeight() > tamanho.height())
            janela->setMinimumSize(janela->minimumSize().boundedTo(tamanho));
        janela->resize(tamanho);
    }
    QRect moldura(janela->frameGeometry().topLeft(), tamanho + margens);
    // For an area from 0 to 1023 and a frame 300 wide, the largest left is 724. The inner max
    // keeps the upper bound from falling below the lower one, which std::clamp does not allow.
    moldura.moveLeft(std::clamp(moldura.left(), area.left(), std::max(area.left(), area.right() - moldura.width() + 1)));
    moldura.moveTop(std::clamp(moldura.top(), area.top(), std::max(area.top(), area.bottom() - moldura.height() + 1)));
    if (moldura.topLeft() != janela->frameGeometry().topLeft())
        janela->move(moldura.topLeft());
}

} // namespace kavro::framework
