/*
 * Makes a tab widget ask for the height of its current page only, by giving the other pages a
 * vertical policy that its layout leaves out of the size hint.
 */
#include "framework/widgets/AbasPelaPagina.h"

#include <QTabWidget>

namespace kavro::framework {
namespace {

void pedeAlturaDaAtual(QTabWidget* abas)
{
    for (int i = 0; i < abas->count(); ++i) {
        QWidget* pagina = abas->widget(i);
        pagina->setSizePolicy(pagina->sizePolicy().horizontalPolicy(),
                              i == abas->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    }
    abas->updateGeometry();
}

} // namespace

void abasPelaPaginaAtual(QTabWidget* abas)
{
    pedeAlturaDaAtual(abas);
    // The tab widget is also the connection's context, so the lambda goes with it.
    QObject::connect(abas, &QTabWidget::currentChanged, abas, [abas] { pedeAlturaDaAtual(abas); });
}

} // namespace kavro::framework
