/*
 * Ends a modal parameter dialog with OK or Cancel; the clicks go through virtual methods, so a
 * descendant's override runs in their place.
 */
#include "framework/filter/C_Filter5.h"

#include "platform/ui/EventGuard.h"

#include <QToolButton>

namespace kavro::framework {
namespace {

void clearFocusedControl(QWidget* form)
{
    // By default a QToolButton takes no focus on a click, so the field must be made to lose it
    // here, before done() hides the form.
    if (QWidget* focused = form->focusWidget())
        focused->clearFocus();
}

} // namespace

TFilter5::TFilter5(QWidget* parent) : FilterForm(kFiltro5, parent)
{
    SpeedButton2 = botaoOK();
    SpeedButton1 = botaoCancela();
    ui::connectGuarded(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(SpeedButton2); });
    ui::connectGuarded(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(SpeedButton1); });
}

void TFilter5::SpeedButton2Click(QObject* /*Sender*/)
{
    clearFocusedControl(this);
    done(QDialog::Accepted);
}

void TFilter5::SpeedButton1Click(QObject* /*Sender*/)
{
    clearFocusedControl(this);
    done(QDialog::Rejected);
}


} // namespace kavro::framework
