// Writing records through the update object (or onUpdateRecord), at once or from the cache, and the
// cached updates: apply, commit, cancel, revert.
#include "platform/db/Query.h"

#include "platform/db/CacheAteCommit.h"

#include "platform/core/Exceptions.h"
#include "platform/db/ScopeExit.h"
#include "platform/db/Transaction.h"
#include "platform/db/UpdateSQL.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace kavro::db {
namespace {

// Kept inside a function so the list is built at first use. It holds addresses that are compared
// and never followed, so an entry says nothing about the dataset's state.
std::vector<const Query*>& cachesAteCommit()
{
    static std::vector<const Query*> datasets;
    return datasets;
}

// set while commitUpdatesWithTransaction clears the cache it has kept aside
bool limpandoCacheMantido = false;

} // namespace

// Guards on the same dataset may overlap: each one pushes its own entry, even if the address is
// already listed.
KeepCacheUntilCommit::KeepCacheUntilCommit(const Query& dataset) : dataset_(&dataset) { cachesAteCommit().push_back(dataset_); }

KeepCacheUntilCommit::~KeepCacheUntilCommit()
{
    auto& v = cachesAteCommit();
    // Takes out a single entry. With two guards on one dataset, the first to end leaves the
    // other's entry, and the cache goes on being kept.
    if (auto it = std::find(v.begin(), v.end(), dataset_); it != v.end())
        v.erase(it);
}

bool keepsCacheUntilCommit(const Query& dataset)
{
    const auto& v = cachesAteCommit();
    return std::find(v.begin(), v.end(), &dataset) != v.end();
}

// ---------------------------------------------------------------------------------------------
// Writing records through the update object

void Query::runWithErrorEvent(const ErrorEvent& handler, const std::function<void()>& op)
{
    // Each turn runs op again from its beginning, so op must bear being repeated after a failure
    // halfway. An answer other than Fail or Abort leads to another try.
    for (;;) {
        try {
            op();
            return;
        } catch (const Error& e) {
            if (!handler)
                throw;
            // A handler that only looks at the error and leaves action alone gets Fail, so the
            // error still reaches the caller.
            DataAction action = DataAction::Fail;
            handler(*this, e, action);
            if (action == DataAction::Fail)
                throw;
            if (action == DataAction::Abort)
                throw Abort();
        }
    }
}

void Query::writeRecord(UpdateKind kind)
{
    // The commit is reached only if applyRecord returns. A skipped record returns too, so it also
    // ends in a commit.
    Transaction t(database());
    applyRecord(kind);
    t.commit();
}

bool Query::applyRecord(UpdateKind kind)
{
    // Starts as Fail so that a handler which gives no answer ends in the error below instead of
    // passing for a record that was written.
    UpdateAction action = UpdateAction::Fail;
    if (onUpdateRecord) {
        onUpdateRecord(*this, kind, action);
    } else if (UpdateSQL* u = updateObject()) {
        u->apply(kind);
        action = UpdateAction::Applied;
    } else {
        throw Error(errorPrefix() + QStringLiteral("Não há objeto de atualização para gravar as alterações."));
    }
    switch (action) {
    case UpdateAction::Applied: return true;
    case UpdateAction::Skip: return false;
    case UpdateAction::Abort: throw Abort();
    case UpdateAction::Fail: break;
    }
    throw Error(errorPrefix() + QStringLiteral("Falha na atualização do registro."));
}

// ---------------------------------------------------------------------------------------------
// Cached updates

UpdateSQL* Query::updateObject() const { return updateObjectRef_ ? updateObject_ : nullptr; }

void Query::setUpdateObject(UpdateSQL* updateObject)
{
    // updateObject() hands out updateObject_ only while updateObjectRef_ is set, so the two must
    // change together.
    updateObject_ = updateObject;
    updateObjectRef_ = updateObject;
    if (updateObject)
        updateObject->setDataSet(this);
}

void Query::setCachedUpdates(bool on)
{
    if (on == cachedUpdates_)
        return;
    // An open dataset with unapplied rows can't change mode in either direction. A closed one
    // skips the test.
    if (active() && updatesPending())
        throw Error(errorPrefix() + QStringLiteral("Há alterações pendentes no cache."));
    cachedUpdates_ = on;
}

bool Query::updatesPending() const
{
    // Looks through store_ and not view_: deleted rows and rows hidden by the filter are pending
    // too.
    for (const auto& r : store_)
        if (r->status != UpdateStatus::Unmodified)
            return true;
    return false;
}

UpdateStatus Query::updateStatus() const
{
    // A record being inserted answers Inserted whatever row the cursor is on. An override goes
    // first, because then the question is about the row being handled, as in applyUpdates.
    if (state_ == DatasetState::Insert && !override_)
        return UpdateStatus::Inserted;
    const Row* r = override_ ? overrideRow_ : currentRow();
    return r ? r->status : UpdateStatus::Unmodified;
}

void Query::applyUpdates()
{
    // Writes the pending rows but leaves their status alone; commitUpdates is what clears it. A
    // second call without that would write the same rows again.
    checkActive();
    if (editing())
        post();
    // These point to rows owned by store_. They survive the vector being rearranged but not a row
    // being erased, so nothing called in the loop below may drop one.
    std::vector<Row*> pending;
    for (const auto& r : store_)
        if (r->status != UpdateStatus::Unmodified)
            pending.push_back(r.get());
    if (pending.empty())
        return;
    if (!onUpdateRecord && !updateObject())
        throw Error(errorPrefix() + QStringLiteral("Não há objeto de atualização para gravar as alterações."));
    // Rows are written by cacheOrder, not by their place in the store: after a local sort, a row
    // with order 3 still goes out before one with order 7.
    std::stable_sort(pending.begin(), pending.end(), [](const Row* a, const Row* b) { return a->cacheOrder < b->cacheOrder; });

    // One transaction spans all the rows. If the third fails, the exception skips the commit and
    // the first two aren't committed either.
    std::optional<Transaction> unit;
    if (hasDatabase())
        unit.emplace(database());
    // Field reads go to override_ first, so the update object and the handler see the row being
    // written instead of the current one. The guard puts the former override back on an exception
    // as well.
    auto saved = std::make_pair(override_, overrideRow_);
    ScopeExit restore{[&] { std::tie(override_, overrideRow_) = saved; }};
    for (Row* r : pending) {
        override_ = &r->values;
        overrideRow_ = r;
        const UpdateKind kind = r->status == UpdateStatus::Inserted ? UpdateKind::Insert
                              : r->status == UpdateStatus::Deleted  ? UpdateKind::Delete
                                                                    : UpdateKind::Modify;
        // A false answer means the handler skipped the row; the remaining rows are still written.
        applyRecord(kind);
    }
    if (unit)
        unit->commit();
}

void Query::commitUpdates()
{
    // Inside a transaction, a kept cache takes the way that can bring it back after a rollback.
    // That way calls this method again to do the clearing, and without the flag the two would call
    // each other endlessly.
    if (!limpandoCacheMantido && keepsCacheUntilCommit(*this) && hasDatabase() && database().inTransaction()) {
        commitUpdatesWithTransaction();
        return;
    }
    for (auto it = store_.begin(); it != store_.end();) {
        Row& r = **it;
        if (r.status == UpdateStatus::Deleted) {
            it = store_.erase(it);
            continue;
        }
        r.status = UpdateStatus::Unmodified;
        // An empty original means the row has no older values, and oldFieldValue then reads the
        // present ones. It has to be emptied together with the status.
        r.original.clear();
        r.original.shrink_to_fit();
        r.cacheOrder = 0;
        ++it;
    }
}

void Query::commitUpdatesWithTransaction()
{
    if (!hasDatabase() || !database().inTransaction()) {
        commitUpdates();
        return;
    }
    // Rows are remembered by id and not by pointer, since a row may be gone by the time the
    // transaction ends.
    struct Gravado {
        quint64 id;
        UpdateStatus status;
        std::vector<QVariant> original;
        quint64 cacheOrder;
    };
    // The callback outlives this call, so it shares ownership of both lists. A vector of
    // unique_ptr can't be copied, while a shared pointer to it can.
    auto gravados = std::make_shared<std::vector<Gravado>>();
    auto excluidos = std::make_shared<std::vector<std::unique_ptr<Row>>>();
    for (auto it = store_.begin(); it != store_.end();) {
        Row& r = **it;
        if (r.status == UpdateStatus::Deleted) {
            // Moved out before commitUpdates runs, which would destroy the deleted rows and leave
            // nothing to restore.
            excluidos->push_back(std::move(*it));
            it = store_.erase(it);
            continue;
        }
        if (r.status != UpdateStatus::Unmodified)
            gravados->push_back({r.id, r.status, r.original, r.cacheOrder});
        ++it;
    }
    limpandoCacheMantido = true;
    ScopeExit fim{[] { limpandoCacheMantido = false; }};
    commitUpdates();
    // If the generation has changed by the end of the transaction, the saved rows no longer belong
    // to the store and the callback does nothing.
    const quint64 generation = rowsGeneration_;
    QPointer<Query> self(this);
    database().afterTransaction([self, gravados, excluidos, generation](bool committed) {
        if (committed || !self || self->rowsGeneration_ != generation)
            return;
        Query& q = *self;
        for (const Gravado& g : *gravados) {
            auto it = std::find_if(q.store_.begin(), q.store_.end(), [&](const auto& r) { return r->id == g.id; });
            if (it == q.store_.end())
                continue;
            Row& r = **it;
            if (r.status == UpdateStatus::Deleted && g.status == UpdateStatus::Inserted) {
                // inserted and deleted since: the database never had it
                q.store_.erase(it);
                continue;
            }
            // The row may have been edited since. One inserted, cleared and then modified is again
            // an insert, as the rollback took it out of the database. One deleted since stays
            // Deleted.
            if (r.status == UpdateStatus::Unmodified || r.status == UpdateStatus::Modified)
                r.status = g.status;
            // After the rollback the database holds the values from before the first write, so
            // these replace any original taken by a later edit.
            r.original = g.status == UpdateStatus::Inserted ? std::vector<QVariant>{} : g.original;
            r.cacheOrder = g.cacheOrder;
        }
        for (auto& r : *excluidos) {
            // These rows return at the end of the store, but they keep their cacheOrder, which is
            // what applyUpdates sorts by.
            r->status = UpdateStatus::Deleted;
            q.store_.push_back(std::move(r));
        }
        excluidos->clear();
    });
}

void Query::cancelUpdates()
{
    if (!active())
        return;
    if (editing())
        cancel();
    Row* current = currentRow();
    const int position = cur_;
    notifyReset(true);
    {
        ScopeExit done{[&] { notifyReset(false); }};
        for (auto it = store_.begin(); it != store_.end();) {
            Row& r = **it;
            if (r.status == UpdateStatus::Inserted) {
                // The row is about to be destroyed, so its pointer must not reach indexOfRow
                // below.
                if (current == &r)
                    current = nullptr;
                it = store_.erase(it);
                continue;
            }
            // A row deleted without being edited has no original; moving the empty vector in would
            // wipe its values.
            if (!r.original.empty())
                r.values = std::move(r.original);
            r.original.clear();
            r.status = UpdateStatus::Unmodified;
            r.cacheOrder = 0;
            ++it;
        }
        rebuildView();
        int idx = indexOfRow(current);
        // The current row was removed, so the cursor stays near its old place: position 4 with
        // three rows left becomes 2.
        if (idx < 0 && !view_.empty())
            idx = std::clamp(position, 0, int(view_.size()) - 1);
        placeCursor(view_.empty() ? -1 : idx);
    }
    notifyScrolled();
}

void Query::revertRecord()
{
    checkActive();
    if (editing())
        cancel();
    Row* r = currentRow();
    if (!r)
        return;
    if (r->status == UpdateStatus::Modified) {
        r->values = std::move(r->original);
        r->original.clear();
        r->status = UpdateStatus::Unmodified;
        r->cacheOrder = 0;
        notifyRecord(nullptr);
    } else if (r->status == UpdateStatus::Inserted) {
        const int pos = cur_;
        if (notifying())
            emit rowAboutToBeRemoved(pos);
        // The view holds plain pointers into the store, so the row leaves the view first and is
        // destroyed afterwards.
        view_.erase(view_.begin() + pos);
        if (notifying())
            emit rowRemoved(pos);
        auto it = std::find_if(store_.begin(), store_.end(), [&](const auto& x) { return x.get() == r; });
        store_.erase(it);
        placeCursor(view_.empty() ? -1 : std::min(pos, int(view_.size()) - 1));
        notifyScrolled();
    }
}

namespace {

bool sameValue(const QVariant& a, const QVariant& b)
{
    // Two nulls are equal whatever their types, and a null never equals a value.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a == b;
}

} // namespace

void Query::acceptCachedField(const QString& fieldName)
{
    settleCachedField(fieldName, nullptr);
}

void Query::restoreCachedField(const QString& fieldName, const QVariant& value)
{
    settleCachedField(fieldName, &value);
}

void Query::settleCachedField(const QString& fieldName, const QVariant* restored)
{
    checkActive();
    if (editing())
        throw Error(errorPrefix() + QStringLiteral("O registro está em edição."));
    Row* r = currentRow();
    Field& f = fieldByName(fieldName);
    if (!r || f.isCalculated())
        return;
    const size_t i = size_t(f.index());
    if (restored)
        r->values[i] = convert::toFieldValue(*restored, f.dataType());
    // Without older values there is nothing to settle: a restored value is simply put in place and
    // the status stays as it was.
    if (r->status != UpdateStatus::Modified || r->original.empty()) {
        if (restored) {
            calculate(r->values);
            notifyRecord(nullptr);
        }
        return;
    }
    // Accepting moves the baseline. With 10 as the old value and 12 as the present one, the old
    // becomes 12, and a later revertRecord gives 12.
    if (!restored)
        r->original[i] = r->values[i];
    bool changed = false;
    for (const auto& field : fields_)
        if (!field->isCalculated() && !sameValue(r->values[size_t(field->index())], r->original[size_t(field->index())]))
            changed = true;
    // The last difference is gone, so the row stops being pending and applyUpdates will pass it
    // by.
    if (!changed) {
        r->original.clear();
        r->status = UpdateStatus::Unmodified;
        r->cacheOrder = 0;
    }
    calculate(r->values);
    notifyRecord(nullptr);
}

} // namespace kavro::db
