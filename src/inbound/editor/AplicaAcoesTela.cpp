/*
 * Carries out a list of screen actions on a form by looking up each control by object name and
 * dispatching on whether it is a widget or a menu action. Actions run in list order, so a later
 * one on the same control prevails. Names that lead to neither kind are skipped and returned.
 */
#include "inbound/editor/AplicaAcoesTela.h"

#include "framework/FormControlHelpers.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QWidget>

namespace kavro::inbound {

namespace {

void aplicaAcaoWidget(QWidget* w, const AcaoTela& a)
{
    switch (a.tipo) {
    case AcaoTela::Tipo::HabilitaControles: framework::habilitaControles(w, a.valor); break;
    case AcaoTela::Tipo::Habilita: w->setEnabled(a.valor); break;
    // Set by property name, so one line serves the different edit classes; a widget that declares
    // no such property just stores the value.
    case AcaoTela::Tipo::SomenteLeitura: w->setProperty("readOnly", a.valor); break;
    case AcaoTela::Tipo::Visivel: w->setVisible(a.valor); break;
    case AcaoTela::Tipo::Legenda:
        // Only buttons and group boxes take a caption here; other widgets ignore it.
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->setText(a.texto);
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            g->setTitle(a.texto);
        break;
    case AcaoTela::Tipo::AcaoClique: break;
    }
}

void aplicaAcaoMenu(QAction* m, const AcaoTela& a)
{
    switch (a.tipo) {
    case AcaoTela::Tipo::Habilita: m->setEnabled(a.valor); break;
    case AcaoTela::Tipo::Visivel: m->setVisible(a.valor); break;
    case AcaoTela::Tipo::Legenda: m->setText(a.texto); break;
    // A menu action has no read-only state and no child controls, so those kinds are ignored.
    default: break;
    }
}

} // namespace

QStringList aplicaAcoesTela(QObject* raiz, const AcoesTela& acoes, const LigaCliqueTela& ligaClique)
{
    QStringList ausentes;
    for (const AcaoTela& a : acoes) {
        // findChild searches descendants only, so the root's own name is compared first.
        QObject* alvo = raiz->objectName() == a.controle ? raiz : raiz->findChild<QObject*>(a.controle);
        auto* w = qobject_cast<QWidget*>(alvo);
        auto* m = qobject_cast<QAction*>(alvo);
        if (!w && !m) {
            if (!ausentes.contains(a.controle))
                ausentes << a.controle;
            continue;
        }
        if (a.tipo == AcaoTela::Tipo::AcaoClique) {
            if (ligaClique)
                ligaClique(a.controle, a.valor);
            else
                alvo->blockSignals(!a.valor);
        } else if (w) {
            aplicaAcaoWidget(w, a);
        } else {
            aplicaAcaoMenu(m, a);
        }
    }
    return ausentes;
}

} // namespace kavro::inbound
