#include "inbound/itens/PosicaoFormItem.h"

namespace kavro::inbound {

int alturaFormItem(bool algumaAbaInferior) { return algumaAbaInferior ? 742 : 515; }

QPoint AjustaForm(const QRect& tela, const QRect& form, int margemInferior)
{
    int esquerda = form.left();
    int topo = form.top();
    if (esquerda + form.width() > tela.left() + tela.width())
        esquerda = tela.left() + tela.width() - form.width();
    if (topo + form.height() + margemInferior > tela.top() + tela.height())
        topo = tela.top() + tela.height() - form.height() - margemInferior;
    // last, so that neither edge rule pushes the form off the top or the left
    if (esquerda < tela.left())
        esquerda = tela.left();
    if (topo < tela.top())
        topo = tela.top();
    return {esquerda, topo};
}

} // namespace kavro::inbound
