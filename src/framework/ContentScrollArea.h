#pragma once
// A frameless scroll area that asks for its content's full size and scrolls only when the window
// cannot give it: a screen larger than the workstation's stays inside the screen and scrolls.
// It never takes the focus; the control that Tab moves to is scrolled into view.
#include <QScrollArea>

namespace kavro::framework {

class ContentScrollArea : public QScrollArea {
    Q_OBJECT

public:
    explicit ContentScrollArea(QWidget* parent = nullptr);

    QSize sizeHint() const override;
};

// Moves and, if needed, shrinks a top-level window so that its frame lies inside the available
// geometry of its screen.
void ajustaJanelaNaTela(QWidget* janela);

} // namespace kavro::framework
