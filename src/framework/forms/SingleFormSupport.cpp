/*
 * Creates the closing controls of a single screen and hands them back unconnected, so the calling
 * form must wire the button and the menu item itself. The button is parented to the form's tool
 * bar, while the menu and its item are made through the form.
 */
#include "framework/forms/SingleFormSupport.h"

#include "framework/widgets/FramedForm.h"

#include <QAction>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

namespace kavro::framework {

SairControls criaControlesSair(FramedForm& form, const QString& dicaSair, const QString& legendaSair1)
{
    SairControls c;
    c.B_Sair = new QToolButton(form.ToolBar1);
    c.B_Sair->setObjectName(QStringLiteral("B_Sair"));
    c.B_Sair->setText(QStringLiteral("&Sair"));
    c.B_Sair->setToolTip(dicaSair);
    c.B_Sair->setAutoRaise(true);
    c.B_Sair->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    c.B_Sair->setIcon(form.style()->standardIcon(QStyle::SP_DialogCloseButton));
    c.B_Sair->setMinimumWidth(56);
    // Without a focus policy, a click on the button leaves the keyboard focus in the field being
    // typed.
    c.B_Sair->setFocusPolicy(Qt::NoFocus);
    form.insertToolBarWidget(0, c.B_Sair);

    c.PopupMenu3 = form.addMenu(QStringLiteral("PopupMenu3"));
    c.Sair1 = form.addMenuItem(c.PopupMenu3, QStringLiteral("Sair1"), legendaSair1, QKeySequence(Qt::Key_Escape));
    form.setPopupMenu(c.PopupMenu3);
    return c;
}

} // namespace kavro::framework
