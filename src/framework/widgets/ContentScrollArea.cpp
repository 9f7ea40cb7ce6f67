#include "framework/widgets/ContentScrollArea.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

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

namespace {

// The frame as the widget last heard of it.
QMargins molduraDoWidget(const QWidget* janela)
{
    const QRect fora = janela->frameGeometry(), dentro = janela->geometry();
    return {dentro.left() - fora.left(), dentro.top() - fora.top(), fora.right() - dentro.right(), fora.bottom() - dentro.bottom()};
}

} // namespace

QMargins molduraDaJanela(const QWidget* janela)
{
    // the window system's answer: the widget's own copy of the frame is refreshed only when the
    // window moves, and a window manager that frames a window in place does not move it
    if (const QWindow* w = janela->windowHandle(); w && w->handle())
        return w->frameMargins();
    return molduraDoWidget(janela);
}

void ajustaJanelaNaTela(QWidget* janela, bool centra)
{
    QScreen* tela = janela->screen() ? janela->screen() : QGuiApplication::primaryScreen();
    if (!tela)
        return;
    const QRect area = tela->availableGeometry();
    const QMargins m = molduraDaJanela(janela);
    const QSize margens(m.left() + m.right(), m.top() + m.bottom());
    const QSize cabe = (area.size() - margens).expandedTo(QSize(1, 1));
    const QSize tamanho = janela->size().boundedTo(cabe).expandedTo(janela->minimumSize().boundedTo(cabe));
    if (tamanho != janela->size()) {
        if (janela->minimumWidth() > tamanho.width() || janela->minimumHeight() > tamanho.height())
            janela->setMinimumSize(janela->minimumSize().boundedTo(tamanho));
        janela->resize(tamanho);
    }
    QWindow* w = janela->windowHandle();
    const bool nativa = w && w->handle();
    const QPoint agora = nativa ? janela->geometry().topLeft() - QPoint(m.left(), m.top()) : janela->frameGeometry().topLeft();
    QRect moldura(agora, tamanho + margens);
    if (centra)
        moldura.moveCenter(area.center());
    moldura.moveLeft(std::clamp(moldura.left(), area.left(), std::max(area.left(), area.right() - moldura.width() + 1)));
    moldura.moveTop(std::clamp(moldura.top(), area.top(), std::max(area.top(), area.bottom() - moldura.height() + 1)));
    if (moldura.topLeft() == agora && !(nativa && m.isNull()))
        return;
    const bool copiaEmDia = molduraDoWidget(janela) == m;
    // Qt keeps the widget's place and the window's in step when it knows the frame; a window not yet
    // framed is placed by its frame's corner too, or the window manager puts the client there and the
    // title bar above the screen; a frame Qt has not seen yet is left to the window alone.
    if (!nativa || copiaEmDia)
        janela->move(moldura.topLeft());
    if (nativa && (m.isNull() || !copiaEmDia))
        w->setFramePosition(moldura.topLeft());
}

} // namespace kavro::framework
