#pragma once
// A frameless scroll area that asks for its content's full size and scrolls only when the window
// cannot give it: a screen larger than the workstation's stays inside the screen and scrolls.
// It never takes the focus; the control that Tab moves to is scrolled into view.
#include <QMargins>
#include <QScrollArea>

namespace kavro::framework {

class ContentScrollArea : public QScrollArea {
    Q_OBJECT

public:
    explicit ContentScrollArea(QWidget* parent = nullptr);

    QSize sizeHint() const override;
};

// The frame the window system draws round a top-level window (null while it is not yet framed).
QMargins molduraDaJanela(const QWidget* janela);

// Moves and, if needed, shrinks a top-level window so that its frame lies inside the available
// geometry of its screen; `centra` puts the frame in the middle of it.
void ajustaJanelaNaTela(QWidget* janela, bool centra = false);

} // namespace kavro::framework
