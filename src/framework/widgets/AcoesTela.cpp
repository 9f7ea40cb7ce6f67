/*
 * Carries out a form's list of actions on its widgets and menu entries, or works out what such a
 * list would leave without needing a widget. Applying goes through the list in order: each name is
 * looked up under the root, click actions are dealt with at once, and the rest go to a widget or a
 * menu routine. Actions that do not suit the kind of control found are mostly passed over without
 * an error; only names that lead to no widget or menu entry are reported back.
 */
#include "framework/widgets/AcoesTela.h"

#include "framework/widgets/FormControlHelpers.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QPalette>
#include <QRadioButton>
#include <QWidget>

namespace kavro::framework {

namespace {

// Both colours are read from the application at each call, so a changed palette shows the next
// time a state is applied.
QColor corMenu() { return QApplication::palette("QMenu").color(QPalette::Window); }
QColor corFaceBotao() { return QApplication::palette().color(QPalette::Button); }

// The tab widget a page belongs to, or nullptr.
QTabWidget* abasDaPagina(QWidget* w)
{
    // QTabWidget keeps its pages in an inner stacked widget, so the tab widget is the page's
    // grandparent. The indexOf check rules out other widgets placed at the same depth.
    QWidget* pilha = w->parentWidget();
    auto* abas = pilha ? qobject_cast<QTabWidget*>(pilha->parentWidget()) : nullptr;
    return abas && abas->indexOf(w) >= 0 ? abas : nullptr;
}

QAbstractButton* itemDoGrupo(QWidget* w, int indice)
{
    auto* g = qobject_cast<TDBRadioGroup*>(w);
    return g ? g->button(indice) : nullptr;
}

void aplicaAcaoWidget(QWidget* w, const AcaoTela& a)
{
    // Visibility and caption of a page belong to its tab; every other kind of action on a page
    // falls through to the switch and acts on the page itself.
    if (QTabWidget* abas = abasDaPagina(w)) {
        if (a.tipo == AcaoTela::Tipo::Visivel) {
            abas->setTabVisible(abas->indexOf(w), a.valor);
            return;
        }
        if (a.tipo == AcaoTela::Tipo::Legenda) {
            abas->setTabText(abas->indexOf(w), a.texto);
            return;
        }
    }
    switch (a.tipo) {
    case AcaoTela::Tipo::HabilitaControles: habilitaControles(w, a.valor); break;
    case AcaoTela::Tipo::Habilita: w->setEnabled(a.valor); break;
    // Set by property name, so that one line serves different edit classes without a cast; on a
    // class that declares no such property Qt merely stores the value.
    case AcaoTela::Tipo::SomenteLeitura: w->setProperty("readOnly", a.valor); break;
    case AcaoTela::Tipo::Visivel: w->setVisible(a.valor); break;
    case AcaoTela::Tipo::Legenda:
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->setText(a.texto);
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            g->setTitle(a.texto);
        else if (auto* l = qobject_cast<QLabel*>(w))
            l->setText(a.texto);
        break;
    // Handled by aplicaAcoesTela before it calls this function.
    case AcaoTela::Tipo::AcaoClique: break;
    case AcaoTela::Tipo::Estado: aplicaEstadoCampo(w, a.estado); break;
    case AcaoTela::Tipo::EdicaoControles: habilitaEdicaoControles(w, a.valor ? 1 : 0); break;
    case AcaoTela::Tipo::EdicaoControle: configuraEdicaoControle(w, a.valor ? 1 : 0); break;
    case AcaoTela::Tipo::PaginaAtiva:
        // findChild searches at any depth, so the indexOf check makes sure that the widget found
        // is a page and not a control inside one.
        if (auto* abas = qobject_cast<QTabWidget*>(w))
            if (auto* p = abas->findChild<QWidget*>(a.texto); p && abas->indexOf(p) >= 0)
                abas->setCurrentWidget(p);
        break;
    case AcaoTela::Tipo::ItemHabilitado:
        if (QAbstractButton* b = itemDoGrupo(w, a.indice))
            b->setEnabled(a.valor);
        break;
    case AcaoTela::Tipo::ItemEscolhido:
        if (auto* g = qobject_cast<TDBRadioGroup*>(w))
            g->setItemIndex(a.indice);
        break;
    case AcaoTela::Tipo::TamanhoMaximo:
        // Zero or less lifts the limit by going back to 32767, the default of QLineEdit.
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setMaxLength(a.indice > 0 ? a.indice : 32767);
        break;
    }
}

void aplicaAcaoMenu(QAction* m, const AcaoTela& a)
{
    switch (a.tipo) {
    case AcaoTela::Tipo::Habilita: m->setEnabled(a.valor); break;
    case AcaoTela::Tipo::Visivel: m->setVisible(a.valor); break;
    case AcaoTela::Tipo::Legenda: m->setText(a.texto); break;
    // The remaining kinds have no meaning for a menu entry and are ignored.
    default: break;
    }
}

} // namespace

void aplicaEstadoCampo(QWidget* campo, EstadoCampo estado)
{
    if (!campo)
        return;
    // Works on a copy of the field's palette, so roles that a state does not name keep their
    // colour. The same holds for the properties: going from Retido to Aberto enables the field and
    // changes its base colour, but leaves readOnly set and the text grey.
    QPalette p = campo->palette();
    switch (estado) {
    case EstadoCampo::Liberado:
        campo->setProperty("readOnly", false);
        p.setColor(QPalette::Base, QColor(255, 255, 174));
        p.setColor(QPalette::Text, Qt::black);
        break;
    case EstadoCampo::Retido:
        campo->setProperty("readOnly", true);
        p.setColor(QPalette::Base, corFaceBotao());
        p.setColor(QPalette::Text, QColor(128, 128, 128));
        break;
    case EstadoCampo::Aberto:
        campo->setEnabled(true);
        p.setColor(QPalette::Base, QApplication::palette().color(QPalette::Base));
        break;
    case EstadoCampo::Bloqueado:
        campo->setEnabled(false);
        p.setColor(QPalette::Base, corMenu());
        break;
    case EstadoCampo::Inativo:
        campo->setEnabled(false);
        p.setColor(QPalette::Base, QColor(0xf4, 0xf7, 0xfc));   // clInactiveBorder
        break;
    case EstadoCampo::DesabilitadoFaceBotao:
        campo->setEnabled(false);
        p.setColor(QPalette::Base, corFaceBotao());
        break;
    case EstadoCampo::SomenteLeituraMenu:
        campo->setEnabled(true);
        campo->setProperty("readOnly", true);
        p.setColor(QPalette::Base, corMenu());
        break;
    }
    campo->setPalette(p);
}

std::map<QString, EstadoControleTela> estadoFinalTela(const AcoesTela& acoes)
{
    using Tipo = AcaoTela::Tipo;
    std::map<QString, EstadoControleTela> estado;
    for (const AcaoTela& a : acoes) {
        // Naming a control creates its entry, and kinds of action that never occur stay empty.
        // Habilita true and later false on the same control leaves habilitado false. The kinds are
        // kept apart: an Estado of Bloqueado fills only estado, although applying it also disables
        // the widget.
        EstadoControleTela& c = estado[a.controle];
        switch (a.tipo) {
        case Tipo::HabilitaControles: c.controles = a.valor; break;
        case Tipo::Habilita: c.habilitado = a.valor; break;
        case Tipo::SomenteLeitura: c.somenteLeitura = a.valor; break;
        case Tipo::Visivel: c.visivel = a.valor; break;
        case Tipo::Legenda: c.legenda = a.texto; break;
        case Tipo::AcaoClique: c.clique = a.valor; break;
        case Tipo::Estado: c.estado = a.estado; break;
        case Tipo::EdicaoControles:
        // Both editing kinds share one field, so the later of the two wins.
        case Tipo::EdicaoControle: c.edicao = a.valor; break;
        case Tipo::PaginaAtiva: c.paginaAtiva = a.texto; break;
        case Tipo::ItemHabilitado: c.itens[a.indice] = a.valor; break;
        case Tipo::ItemEscolhido: c.itemEscolhido = a.indice; break;
        case Tipo::TamanhoMaximo: c.tamanhoMaximo = a.indice; break;
        }
    }
    return estado;
}

QStringList aplicaAcoesTela(QObject* raiz, const AcoesTela& acoes, const LigaCliqueTela& ligaClique)
{
    QStringList ausentes;
    for (const AcaoTela& a : acoes) {
        // findChild looks only below the root, hence the separate test that lets an action name
        // the root itself.
        QObject* alvo = raiz->objectName() == a.controle ? raiz : raiz->findChild<QObject*>(a.controle);
        auto* w = qobject_cast<QWidget*>(alvo);
        auto* m = qobject_cast<QAction*>(alvo);
        // An object of that name that is neither widget nor action counts as absent too, and the
        // list goes on with the next action.
        if (!w && !m) {
            if (!ausentes.contains(a.controle))
                ausentes << a.controle;
            continue;
        }
        if (a.tipo == AcaoTela::Tipo::AcaoClique) {
            // The caller's function takes over completely when given. Otherwise blocking is
            // inverted, since valor true means that clicks work, and it silences all signals of
            // the control, not just the click.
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

} // namespace kavro::framework
