/*
 * Builds a hidden framed label as a child of the form, which mostra() sizes, places and paints in
 * one synchronous pass.
 */
#include "framework/widgets/PainelAguarde.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kavro::framework {

PainelAguarde::PainelAguarde(const QString& texto, QWidget* form) : QFrame(form), rotulo_(new QLabel(texto, this))
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    setAutoFillBackground(true);
    QFont fonte = rotulo_->font();
    fonte.setBold(true);
    fonte.setPointSizeF(fonte.pointSizeF() * 1.5);
    rotulo_->setFont(fonte);
    rotulo_->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->addWidget(rotulo_);
    hide();
}

void PainelAguarde::mostra()
{
    // Resizing comes first because the centring below uses the new width and height.
    resize(sizeHint());
    if (const QWidget* form = parentWidget())
        move((form->width() - width()) / 2, (form->height() - height()) / 2);
    raise();
    show();
    // repaint() draws immediately, where update() would wait for the event loop; it follows show()
    // because a hidden widget is not painted.
    repaint();
}

} // namespace kavro::framework
