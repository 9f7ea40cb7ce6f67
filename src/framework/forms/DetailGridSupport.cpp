/*
 * Carries out saves and deletions as one unit of work, and locks and unlocks a form's controls for
 * read-only display. The save and delete functions differ only in the write step and the flag
 * given to the hook; both run through executaEmTransacao. The lock fills a list that
 * restauraEstados later reads and empties, so the two calls belong in pairs. The answer to the
 * closing question is turned into a save, a cancel or a form that stays open.
 */
#include "framework/forms/DetailGridSupport.h"

#include "framework/widgets/DBGrid.h"
#include "platform/ui/EventGuard.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QAction>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>
#include <optional>

namespace kavro::framework {
namespace {

// Both callbacks may be empty. The hook runs after the updates are applied and before the commit,
// so an exception from it undoes the write as well.
void executaEmTransacao(db::Query& tabela, const std::function<void()>& escrita, bool exclusao,
                        const SaveHook& onCommit, const std::function<void()>& aoFalhar)
{
    {
        // Stays empty for a query without a database; the steps then run in the same order with no
        // commit or rollback.
        std::optional<db::Transaction> unidade;
        if (tabela.hasDatabase())
            unidade.emplace(tabela.database());
        try {
            escrita();
            tabela.applyUpdates();
            if (onCommit)
                onCommit(exclusao);
            if (unidade)
                unidade->commit();
        } catch (...) {
            if (unidade) {
                try {
                    unidade->rollback();
                } catch (...) {
                    // a failed commit has already rolled back
                }
            }
            // Runs after the rollback, so it works on the dataset when the database changes are
            // already undone.
            if (aoFalhar) {
                try {
                    aoFalhar();
                } catch (...) {
                }
            }
            // The inner handlers have ended, so this rethrows the first error and not one from the
            // rollback or from aoFalhar.
            throw;
        }
    }
    // Reached only after success, and outside the block so that the transaction object is gone
    // first. Marking the cache earlier would lose the pending changes if the commit failed.
    tabela.commitUpdates();
}

} // namespace

void gravaEmTransacao(db::Query& tabela, const SaveHook& onCommit, const std::function<void()>& aoFalhar)
{
    executaEmTransacao(tabela, [&] { tabela.post(); }, false, onCommit, aoFalhar);
}

void gravaEmTransacao(db::Query& tabela, const std::function<void()>& escrita, const SaveHook& onCommit,
                      const std::function<void()>& aoFalhar)
{
    executaEmTransacao(tabela, escrita, false, onCommit, aoFalhar);
}

void excluiEmTransacao(db::Query& tabela, const SaveHook& onCommit, const std::function<void()>& aoFalhar)
{
    executaEmTransacao(tabela, [&] { tabela.deleteRecord(); }, true, onCommit, aoFalhar);
}

// Compares meta-objects by address. A subclass that declares no Q_OBJECT shares its parent's
// meta-object and counts as the parent.
QString classeSomenteLeitura(const QObject* c)
{
    if (!c)
        return {};
    const QMetaObject* m = c->metaObject();
    if (m == &QToolButton::staticMetaObject)
        return QStringLiteral("TSpeedButton");
    if (m == &QAction::staticMetaObject)
        return QStringLiteral("TMenuItem");
    if (m == &TDBGrid::staticMetaObject)
        return QStringLiteral("TDBGrid");
    return {};
}

namespace {

// A control needs an object name to take part: an unnamed tool button is neither locked nor
// recorded.
bool componenteDoForm(const QObject* c)
{
    const QString name = c->objectName();
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
        return false;
    // the scroll buttons of a tab bar belong to the tab bar
    return !qobject_cast<const QTabBar*>(c->parent());
}

} // namespace

void salvaEstadosSomenteLeitura(QWidget* form, const QSet<const QObject*>& excecoes, bool onShowAtribuido,
                                std::vector<TSavedObject>& SavedObjects, int& SavedObjectsCount)
{
    SavedObjects.clear();
    TSavedObject primeiro;
    primeiro.SavedObject = form;
    primeiro.OnShow = onShowAtribuido;
    // Entry 0 is added even if no control qualifies, so a count above zero tells the form that a
    // lock is in force.
    SavedObjects.push_back(primeiro);
    SavedObjectsCount = 1;
    // The search is recursive, so controls inside panels and items inside menus are found too.
    const QList<QObject*> componentes = form->findChildren<QObject*>();
    for (QObject* c : componentes) {
        if (excecoes.contains(c) || !componenteDoForm(c))
            continue;
        const QString classe = classeSomenteLeitura(c);
        if (classe.isEmpty())
            continue;
        TSavedObject s;
        s.SavedObject = c;
        s.SavedClass = classe;
        if (auto* button = qobject_cast<QToolButton*>(c)) {
            // The state must be read before the control is disabled, here and in the branches
            // below, or the restore would bring back the locked state.
            s.Enabled = button->isEnabled();
            button->setEnabled(false);
        } else if (auto* action = qobject_cast<QAction*>(c)) {
            s.Enabled = action->isEnabled();
            action->setEnabled(false);
        } else if (auto* grid = qobject_cast<TDBGrid*>(c)) {
            s.ReadOnly = grid->isReadOnly();
            grid->setReadOnly(true);
        }
        SavedObjects.push_back(s);
        ++SavedObjectsCount;
    }
}

void restauraEstados(std::vector<TSavedObject>& SavedObjects, int& SavedObjectsCount, bool& onShowAtribuido)
{
    // Bounded by both the count and the list's size, so a mismatch between them cannot read past
    // the end.
    for (int i = 0; i < SavedObjectsCount && i < int(SavedObjects.size()); ++i) {
        const TSavedObject& s = SavedObjects[size_t(i)];
        if (i == 0) {
            onShowAtribuido = s.OnShow;
            continue;
        }
        // Null when the control was destroyed after the lock; its entry is skipped.
        QObject* c = s.SavedObject;
        if (!c)
            continue;
        if (s.SavedClass == QLatin1String("TSpeedButton")) {
            if (auto* button = qobject_cast<QToolButton*>(c))
                button->setEnabled(s.Enabled);
        } else if (s.SavedClass == QLatin1String("TMenuItem")) {
            if (auto* action = qobject_cast<QAction*>(c))
                action->setEnabled(s.Enabled);
        } else if (s.SavedClass == QLatin1String("TDBGrid")) {
            if (auto* grid = qobject_cast<TDBGrid*>(c))
                grid->setReadOnly(s.ReadOnly);
        }
    }
    // Emptying both makes a second call do nothing.
    SavedObjects.clear();
    SavedObjectsCount = 0;
}

void respondeGravarAoFechar(ui::Button resposta, CloseAction& action, const std::function<void()>& grava,
                            const std::function<void()>& cancela)
{
    switch (resposta) {
    case ui::Button::Yes:
        try {
            // On success action keeps the value the caller gave it. A failure is reported here and
            // not passed on, whereas an error from cancela below reaches the caller.
            grava();
        } catch (...) {
            handleCurrentException();
            action = CloseAction::caNone;
        }
        break;
    case ui::Button::No:
        cancela();
        break;
    default:
        action = CloseAction::caNone;
        break;
    }
}

} // namespace kavro::framework
