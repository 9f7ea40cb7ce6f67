#pragma once
// What the edit base forms of both generations share: the save and delete units of work over the
// main dataset, and the states of the form's buttons, menu items and data grids kept while a record
// is shown read-only.
#include "framework/widgets/FramedForm.h"
#include "platform/ui/DialogService.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <vector>

class QObject;
class QWidget;

namespace kavro::db {
class Query;
}

namespace kavro::framework {

using SaveHook = std::function<void(bool Exclusao)>;

// Save: the record is posted (its before- and after-post rules run), the cached updates applied,
// the hook called with False, and the unit of work committed; the cache is then marked committed.
// Delete: the same with the current record deleted and the hook called with True.
// The unit is a transaction of its own, or a savepoint of the caller's transaction when one is open
// (the caller's work is never committed or rolled back here). On any failure the unit is rolled
// back, `aoFalhar` runs (its own failure is dropped) and the error passes on unchanged; the cache
// keeps its changes.
void gravaEmTransacao(db::Query& tabela, const SaveHook& onCommit, const std::function<void()>& aoFalhar);
// The same with the write step given (the post of a form that posts through a rule of its own).
void gravaEmTransacao(db::Query& tabela, const std::function<void()>& escrita, const SaveHook& onCommit,
                      const std::function<void()>& aoFalhar);
void excluiEmTransacao(db::Query& tabela, const SaveHook& onCommit, const std::function<void()>& aoFalhar);

// The answer to "save before closing?": Yes saves (a failure is reported and the form stays open),
// No cancels the changes, any other answer keeps the form open.
void respondeGravarAoFechar(ui::Button resposta, CloseAction& action, const std::function<void()>& grava,
                            const std::function<void()>& cancela);

// One kept state of the read-only display. Entry 0 keeps whether the form had its show handler.
struct TSavedObject {
    QPointer<QObject> SavedObject;
    QString SavedClass;
    bool Enabled = false;
    bool ReadOnly = false;
    bool OnShow = false;
};

// The class a component of the form counts as for the read-only display, by its exact class:
// "TSpeedButton" (a tool button), "TMenuItem" (a menu item), "TDBGrid"; empty for any other class,
// also for classes derived from these.
QString classeSomenteLeitura(const QObject* component);

// The read-only display: entry 0 takes the show handler's state; then each component of the form,
// in the order of its component list, other than those of `excecoes`: a speed button or menu item
// is disabled, a data grid made read-only, each with its state kept in the next entry. Qt's own
// inner parts of composite widgets are not components of the form and are left alone.
void salvaEstadosSomenteLeitura(QWidget* form, const QSet<const QObject*>& excecoes, bool onShowAtribuido,
                                std::vector<TSavedObject>& SavedObjects, int& SavedObjectsCount);

// Gives every kept entry its state back (entry 0: the show handler) and empties the list.
void restauraEstados(std::vector<TSavedObject>& SavedObjects, int& SavedObjectsCount, bool& onShowAtribuido);

} // namespace kavro::framework
