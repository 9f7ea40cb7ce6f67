#include "framework/widgets/OrdemTela.h"

#include <QToolButton>
#include <QWidget>

#include <algorithm>

namespace kavro::framework {

namespace {

// A control Tab stops at; a widget whose focus goes to a proxy is a container of that proxy. Tool
// buttons are the speed buttons of the screens: reached with the mouse or their keys, never by Tab.
bool eParada(const QWidget* w)
{
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() && w->isEnabled()
        && !qobject_cast<const QToolButton*>(w);
}

// The visible children of `pai` in reading order: lines from the top (a control whose middle lies
// within the first control of a line belongs to that line), each line from the left.
QList<QWidget*> filhosEmOrdem(const QWidget* pai)
{
    QList<QWidget*> filhos;
    for (QObject* o : pai->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && !w->isWindow() && w->isVisible())
            filhos.append(w);
    }
    std::stable_sort(filhos.begin(), filhos.end(), [](const QWidget* a, const QWidget* b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    QList<QWidget*> ordem;
    for (qsizetype inicio = 0; inicio < filhos.size();) {
        const QRect primeira = filhos[inicio]->geometry();
        qsizetype fim = inicio + 1;
        while (fim < filhos.size() && filhos[fim]->geometry().center().y() <= primeira.bottom())
            ++fim;
        QList<QWidget*> linha = filhos.mid(inicio, fim - inicio);
        std::stable_sort(linha.begin(), linha.end(), [](const QWidget* a, const QWidget* b) {
            return a->x() != b->x() ? a->x() < b->x() : a->y() < b->y();
        });
        ordem += linha;
        inicio = fim;
    }
    return ordem;
}

void coletaParadas(const QWidget* pai, QList<QWidget*>& paradas)
{
    for (QWidget* w : filhosEmOrdem(pai)) {
        if (eParada(w))
            paradas.append(w);
        else if (w->isEnabled())
            coletaParadas(w, paradas);
    }
}

} // namespace

QList<QWidget*> paradasTabulacao(QWidget* janela)
{
    QList<QWidget*> paradas;
    if (janela)
        coletaParadas(janela, paradas);
    return paradas;
}

bool focaProximaNaTela(QWidget* janela, bool avancar)
{
    const QList<QWidget*> paradas = paradasTabulacao(janela);
    if (paradas.isEmpty())
        return false;
    qsizetype atual = -1;
    for (QWidget* w = janela->focusWidget(); w && w != janela && atual < 0; w = w->parentWidget())
        atual = paradas.indexOf(w);
    const qsizetype n = paradas.size();
    qsizetype proxima;
    if (atual < 0)
        proxima = avancar ? 0 : n - 1;
    else
        proxima = avancar ? (atual + 1) % n : (atual + n - 1) % n;
    paradas[proxima]->setFocus(avancar ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace kavro::framework
