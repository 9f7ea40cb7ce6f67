/*
 * Gives second-generation screens their exit button and menu item on top of TF_Global_Form5, with
 * the same event flow as TF_Single_Form. The exit handler here closes the form itself instead of
 * calling an inherited one, and the Enter rule uses another variant.
 */
#include "framework/C_Form5.h"

#include "platform/ui/EventGuard.h"
#include "framework/SingleFormSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QToolButton>

namespace kavro::framework {

TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Global_Form5(parent)
{
    setObjectName(QStringLiteral("F_Single_Form5"));
    setBorderStyle(FormBorder::Sizeable);
    setBorderIcons(true, false);
    setKeyPreview(true);

    const SairControls sair = criaControlesSair(*this, QStringLiteral("Fechar a tela"), QStringLiteral("&Sair"));
    B_Sair = sair.B_Sair;
    PopupMenu3 = sair.PopupMenu3;
    Sair1 = sair.Sair1;

    ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(B_Sair); });
    ui::connectGuarded(Sair1, &QAction::triggered, this, [this] { Sair1Click(Sair1); });
}

void TF_Single_Form5::B_SairClick(QObject* /*Sender*/)
{
    close();
}

void TF_Single_Form5::Sair1Click(QObject* /*Sender*/)
{
    // Clicking the button keeps a single exit path: an override of B_SairClick serves both
    // controls, and a disabled button blocks both.
    B_Sair->click();
}

void TF_Single_Form5::FormCreate(QObject* Sender)
{
    TF_Global_Form5::FormCreate(Sender);
    QCoreApplication::processEvents();
}

void TF_Single_Form5::FormShow(QObject* Sender)
{
    TF_Global_Form5::FormShow(Sender);
}

void TF_Single_Form5::FormDestroy(QObject* Sender)
{
    TF_Global_Form5::FormDestroy(Sender);
}

void TF_Single_Form5::FormKeyPress(QObject* Sender, QChar& key)
{
    TF_Global_Form5::FormKeyPress(Sender, key);
    // Variant C leaves Enter to memos and grids, so those controls can use the key themselves. The
    // base handler sees the key first.
    applyEnterRule(key, EnterVariant::C);
}

} // namespace kavro::framework
