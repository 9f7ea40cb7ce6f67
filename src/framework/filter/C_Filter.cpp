#include "framework/filter/C_Filter.h"

#include "platform/ui/EventGuard.h"

#include <QToolButton>

namespace kavro::framework {

TFilter::TFilter(QWidget* parent) : FilterForm(kFiltro1, parent)
{
    B_OK = botaoOK();
    B_Cancela = botaoCancela();
    ui::connectGuarded(B_OK, &QToolButton::clicked, this, [this] { B_OKClick(B_OK); });
    ui::connectGuarded(B_Cancela, &QToolButton::clicked, this, [this] { B_CancelaClick(B_Cancela); });
}

void TFilter::B_OKClick(QObject* /*Sender*/) { close(); }

void TFilter::B_CancelaClick(QObject* /*Sender*/) { close(); }


void TFilter::setModalResult(int result)
{
    // after the inherited close the form is already hidden: only the result changes
    if (isVisible())
        done(result);
    else
        setResult(result);
}

} // namespace kavro::framework
