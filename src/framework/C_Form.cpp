#include "framework/C_Form.h"

#include "framework/EventGuard.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

namespace kavro::framework {

TF_Single_Form::TF_Single_Form(QWidget* parent) : TF_Global_Form(parent)
{
    setObjectName(QStringLiteral("F_Single_Form"));
    setBorderStyle(FormBorder::Sizeable);
    setBorderIcons(true, false);
    setKeyPreview(true);

    // B_Sair stays the last button: descendants' buttons go before it.
    B_Sair = new QToolButton(ToolBar1);
    B_Sair->setObjectName(QStringLiteral("B_Sair"));
    B_Sair->setText(QStringLiteral("&Sair"));
    B_Sair->setToolTip(QStringLiteral("Cerra la pantalla"));
    B_Sair->setAutoRaise(true);
    B_Sair->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    B_Sair->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    B_Sair->setMinimumWidth(56);
    B_Sair->setFocusPolicy(Qt::NoFocus);
    insertToolBarWidget(0, B_Sair);

    PopupMenu3 = addMenu(QStringLiteral("PopupMenu3"));
    Sair1 = addMenuItem(PopupMenu3, QStringLiteral("Sair1"), QStringLiteral("&Salir"), QKeySequence(Qt::Key_Escape));
    setPopupMenu(PopupMenu3);

    connectGuarded(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(B_Sair); });
    connectGuarded(Sair1, &QAction::triggered, this, [this] { Sair1Click(Sair1); });
}

void TF_Single_Form::B_SairClick(QObject* Sender)
{
    TF_Global_Form::B_SairClick(Sender);
}

void TF_Single_Form::Sair1Click(QObject* /*Sender*/)
{
    B_Sair->click();
}

void TF_Single_Form::FormCreate(QObject* Sender)
{
    TF_Global_Form::FormCreate(Sender);
    QCoreApplication::processEvents();
}

void TF_Single_Form::FormShow(QObject* Sender)
{
    TF_Global_Form::FormShow(Sender);
}

void TF_Single_Form::FormDestroy(QObject* Sender)
{
    TF_Global_Form::FormDestroy(Sender);
}

void TF_Single_Form::FormKeyPress(QObject* Sender, QChar& key)
{
    TF_Global_Form::FormKeyPress(Sender, key);
    applyEnterRule(key, EnterVariant::A);
}

} // namespace kavro::framework
