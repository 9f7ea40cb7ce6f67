/*
 * Carries out the field rules' requests on real Qt widgets: each call names a control, the widget
 * is looked up afresh under the root, and the matching Qt property is changed or read. A lookup
 * that finds nothing turns a command into a no-op and a question into false. Tab pages are handled
 * through their tab widget. The closing function ties a grid's menu action to a button's enabled
 * state.
 */
#include "payables/TelaTituloDetalheWidgets.h"

#include "platform/ui/EventGuard.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QTabWidget>
#include <QWidget>

namespace kavro::payables {

QWidget* TelaTituloDetalheWidgets::busca(const QString& controle) const
{
    // findChild searches descendants only, so the root has to be compared on its own.
    if (raiz_->objectName() == controle)
        return raiz_;
    return raiz_->findChild<QWidget*>(controle);
}

void TelaTituloDetalheWidgets::foca(const QString& controle)
{
    if (QWidget* w = busca(controle))
        w->setFocus(Qt::OtherFocusReason);
}

bool TelaTituloDetalheWidgets::podeFocar(const QString& controle)
{
    QWidget* w = busca(controle);
    // isEnabled also turns false under a disabled parent, while isHidden reads the widget's own
    // flag, so a control on a tab that is not in front still counts.
    return w && w->isEnabled() && !w->isHidden();
}

void TelaTituloDetalheWidgets::habilita(const QString& controle, bool habilitado)
{
    if (QWidget* w = busca(controle))
        w->setEnabled(habilitado);
}

bool TelaTituloDetalheWidgets::habilitado(const QString& controle)
{
    QWidget* w = busca(controle);
    return w && w->isEnabled();
}

void TelaTituloDetalheWidgets::somenteLeitura(const QString& controle, bool somente)
{
    // The cast gives null both for an unknown name and for a widget that is not a line edit.
    if (auto* e = qobject_cast<QLineEdit*>(busca(controle)))
        e->setReadOnly(somente);
}

void TelaTituloDetalheWidgets::colore(const QString& controle, CorControle cor)
{
    QWidget* w = busca(controle);
    if (!w)
        return;
    const QPalette padrao = QApplication::palette();
    const QColor fundo = cor == CorControle::Branco      ? QColor(Qt::white)
                         : cor == CorControle::FaceBotao ? padrao.color(QPalette::Button)
                                                         : padrao.color(QPalette::Window);
    // Starts from the widget's own palette so that its other colours survive.
    QPalette p = w->palette();
    p.setColor(QPalette::Base, fundo);
    w->setPalette(p);
}

void TelaTituloDetalheWidgets::mostra(const QString& controle, bool visivel)
{
    QWidget* w = busca(controle);
    if (!w)
        return;
    // a tab sheet shows and hides as its tab
    for (QWidget* pai = w->parentWidget(); pai; pai = pai->parentWidget()) {
        if (auto* abas = qobject_cast<QTabWidget*>(pai)) {
            const int i = abas->indexOf(w);
            // Only the page itself has an index here; a control inside a page gets -1 and is shown
            // or hidden directly below.
            if (i >= 0) {
                abas->setTabVisible(i, visivel);
                return;
            }
            break;
        }
    }
    w->setVisible(visivel);
}

void TelaTituloDetalheWidgets::legenda(const QString& controle, const QString& texto)
{
    QWidget* w = busca(controle);
    if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(texto);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(texto);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(texto);
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(texto);
    else if (w) {
        for (QWidget* pai = w->parentWidget(); pai; pai = pai->parentWidget())
            if (auto* abas = qobject_cast<QTabWidget*>(pai)) {
                if (abas->indexOf(w) >= 0)
                    abas->setTabText(abas->indexOf(w), texto);
                break;
            }
    }
}

// The sample mask becomes "99.999.999/9999-99;_"; an empty one removes the mask.
void TelaTituloDetalheWidgets::mascara(const QString& controle, const QString& mascara)
{
    // the configuration keeps the mask as "99.999.999/9999-99;0;_": the mask and its blank
    if (auto* e = qobject_cast<QLineEdit*>(busca(controle)))
        e->setInputMask(mascara.isEmpty() ? QString() : mascara.section(QLatin1Char(';'), 0, 0) + QStringLiteral(";_"));
}

// The grid owns the returned action, but the button is held by plain pointer and must outlive its
// use.
QAction* itemMenuDoBotao(QAbstractItemView* grade, const char* nome, const QString& texto, const QKeySequence& atalho,
                         QAbstractButton* botao, std::function<void(QObject*)> acao)
{
    auto* a = new QAction(texto, grade);
    a->setObjectName(QLatin1String(nome));
    a->setShortcut(atalho);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    grade->addAction(a);
    grade->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The button is tested at trigger time, so later changes to its state count.
    ui::connectGuarded(a, &QAction::triggered, grade, [a, botao, acao = std::move(acao)] {
        if (botao && botao->isEnabled())
            acao(a);
    });
    return a;
}

} // namespace kavro::payables
