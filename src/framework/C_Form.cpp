/*
 * Sets up a sizeable screen with an exit button and menu item, and passes the form events on to
 * TF_Global_Form. It adds two things to them: pending events are processed after creation, and the
 * Enter rule is applied after the base has seen a key.
 */
#include "framework/C_Form.h"

#include "platform/ui/EventGuard.h"
#include "framework/SingleFormSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QToolButton>

namespace kavro::framework {

TF_Single_Form::TF_Single_Form(QWidget* parent) : TF_Global_Form(parent)
{
    setObjectName(QStringLiteral("F_Single_Form"));
    setBorderStyle(FormBorder::Sizeable);
    setBorderIcons(true, false);
    setKeyPreview(true);

    // B_Sair stays the last button: descendants' buttons go before it.
    const SairControls sair = criaControlesSair(*this, QStringLiteral("Cerra la pantalla"), QStringLiteral("&Salir"));
    B_Sair = sair.B_Sair;
    PopupMenu3 = sair.PopupMenu3;
    Sair1 = sair.Sair1;

    ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(B_Sair); });
    ui::connectGuarded(Sair1, &QAction::triggered, this, [this] { Sair1Click(Sair1); });
}

void TF_Single_Form::B_SairClick(QObject* Sender)
{
    TF_Global_Form::B_SairClick(Sender);
}

void TF_Single_Form::Sair1Click(QObject* /*Sender*/)
{
    // Goes through the button, so a disabled B_Sair also stops the menu item and its shortcut.
    B_Sair->click();
}

void TF_Single_Form::FormCreate(QObject* Sender)
{
    TF_Global_Form::FormCreate(Sender);
    // Runs after the base's creation work, so handlers triggered by these pending events find that
    // part finished.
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
    // Comes after the base call because key is a reference and the base may have changed it.
    applyEnterRule(key, EnterVariant::A);
}

} // namespace kavro::framework
