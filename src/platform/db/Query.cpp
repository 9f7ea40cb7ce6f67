// The dataset: opening and closing, states, navigation, editing and the notifications of grids and
// editors. Fields, the current record's values, calculated fields and the filter are in QueryFields.cpp;
// the statement is run in QueryStatement.cpp; records are written and the cached updates kept in
// QueryCachedUpdates.cpp; bookmarks, locate and sort are in QueryLocate.cpp.
#include "platform/db/Query.h"

#include "platform/core/Exceptions.h"
#include "platform/db/ScopeExit.h"

#include <QMetaMethod>

#include <algorithm>
#include <utility>

namespace kavro::db {

// ---------------------------------------------------------------------------------------------
// Opening and reading

void Query::open()
{
    // Opening an open dataset closes it first, with its close events, and so reads the rows anew.
    if (active())
        close();
    fire(beforeOpen);
    openCursor();
    setState(DatasetState::Browse);
    fire(afterOpen);
    // What the after-open set on the fields (display formats) shows in the controls at once.
    if (active())
        notifyRecord(nullptr);
    // An afterOpen handler may have closed the dataset again; the view is then empty and no scroll
    // event follows.
    if (!view_.empty())
        fire(afterScroll);
}

void Query::close()
{
    if (!active())
        return;
    fire(beforeClose);
    // The two reset notices enclose every change to rows and cursor, so listeners do not read a
    // half-emptied dataset in between.
    notifyReset(true);
    dropRows();
    view_.clear();
    buffer_.clear();
    insertRow_ = rowBeforeInsert_ = nullptr;
    override_ = nullptr;
    overrideRow_ = nullptr;
    cur_ = -1;
    eof_ = bof_ = true;
    resetRecordFlags();
    // Set directly instead of through setState, so that listeners hear of the new state only after
    // the reset has ended.
    state_ = DatasetState::Inactive;
    notifyReset(false);
    if (notifying() && listened())
        emit stateChanged();
    fire(afterClose);
}

// Row objects and their value vectors are put aside for the next load instead of being freed.
// Pointers to them in view_, insertRow_ and the like become stale, so callers clear those as well.
void Query::dropRows()
{
    for (auto& row : store_) {
        rowMemory_.giveBack(std::move(row->values));
        spareRows_.push_back(std::move(row));
    }
    store_.clear();
}

// Replaces all rows and puts the cursor on the first one. It neither changes the state nor fires
// the dataset's scroll or open events; that is left to the caller.
void Query::loadRows(std::vector<std::vector<QVariant>> rows)
{
    notifyReset(true);
    // Runs on every way out, so the opening reset notice gets its closing one even when a
    // calculation throws.
    ScopeExit done{[&] { notifyReset(false); }};
    const size_t n = fields_.size();
    dropRows();
    view_.clear();
    buffer_.clear();
    insertRow_ = rowBeforeInsert_ = nullptr;
    store_.reserve(rows.size());
    // Ids start at 1 again with each load, so an old id may match a different row; the generation
    // changes with each load and tells them apart.
    nextRowId_ = 1;
    ++rowsGeneration_;
    cacheCounter_ = 0;
    for (auto& values : rows) {
        std::unique_ptr<Row> row;
        if (spareRows_.empty()) {
            row = std::make_unique<Row>();
        } else {
            row = std::move(spareRows_.back());
            spareRows_.pop_back();
            // A reused row still carries the update marks of its former life, which would
            // otherwise show up as pending changes.
            row->original.clear();
            row->status = UpdateStatus::Unmodified;
            row->cacheOrder = 0;
        }
        row->values = std::move(values);
        // Short rows are filled with null values and long ones cut, so each row has one slot per
        // field, calculated ones included.
        row->values.resize(n);
        row->id = nextRowId_++;
        store_.push_back(std::move(row));
    }
    // room for a result as large as this one, no more
    rowMemory_.keepAtMost(store_.size());
    if (spareRows_.size() > store_.size())
        spareRows_.resize(store_.size());
    try {
        calculateAll();
        rebuildView();
    } catch (...) {
        // A failed calculation or filter leaves an empty but consistent dataset behind before the
        // error goes on.
        store_.clear();
        view_.clear();
        cur_ = -1;
        eof_ = bof_ = true;
        throw;
    }
    cur_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    resetRecordFlags();
    rowMemory_.giveBackList(std::move(rows));
}

// Reloads the rows and tries to return to the same record, by key where keyFields is set and
// otherwise by position.
void Query::refresh()
{
    checkBrowseMode();
    if (updatesPending())
        throw Error(errorPrefix() + QStringLiteral("Não é possível atualizar os dados com alterações pendentes."));
    fire(beforeRefresh);
    std::vector<Field*> keys;
    QVariantList keyValues;
    if (!keyFields.isEmpty() && currentRow()) {
        keys = fieldsOf(keyFields.join(';'));
        // The values are read now because openCursor replaces the rows they come from.
        for (Field* f : keys)
            keyValues << f->value();
    }
    const int position = cur_;
    // A dataset that lives in memory keeps its rows, since there is no table to read them from
    // again.
    if (writesToDatabase())
        openCursor();
    int target = -1;
    if (!keys.empty())
        target = findRow(fieldsOf(keyFields.join(';')), keyValues, {});
    // Falls back to the old position within the new bounds: from position 7 with only 5 rows left,
    // the cursor lands on 4.
    if (target < 0 && !view_.empty())
        target = std::clamp(position, 0, int(view_.size()) - 1);
    placeCursor(target);
    notifyScrolled();
    fire(afterRefresh);
}

void Query::recalculateFields()
{
    checkActive();
    checkBrowseMode();
    // The rows themselves survive this operation, so the pointer still identifies the record once
    // the view is rebuilt.
    const Row* current = currentRow();
    notifyReset(true);
    {
        ScopeExit done{[&] { notifyReset(false); }};
        calculateAll();
        rebuildView();
        const int target = indexOfRow(current);
        // With new calculated values the filter may reject the current record; the cursor then
        // goes to the first row, or to -1 in an empty view.
        placeCursor(target >= 0 ? target : (view_.empty() ? -1 : 0));
    }
    notifyScrolled();
}

// ---------------------------------------------------------------------------------------------
// States

void Query::setState(DatasetState s)
{
    if (state_ == s)
        return;
    state_ = s;
    if (notifying()) {
        if (listened())
            emit stateChanged();
    } else {
        // With the controls disabled nothing is emitted, and enableControls announces the state
        // later.
        changedWhileDisabled_ = true;
    }
}

QString Query::errorPrefix() const
{
    return objectName().isEmpty() ? QString() : objectName() + QStringLiteral(": ");
}

void Query::checkActive() const
{
    if (!active())
        throw Error(errorPrefix() + QStringLiteral("Não é possível realizar esta operação em um conjunto de dados fechado"));
}

void Query::checkInactive() const
{
    if (active())
        throw Error(errorPrefix() + QStringLiteral("Não é possível realizar esta operação em um conjunto de dados aberto"));
}

bool Query::canModify() const
{
    if (readOnly)
        return false;
    // Cached or in-memory changes need no way to write to the database; direct writes need a
    // handler or an update object.
    if (cachedUpdates_ || !writesToDatabase())
        return true;
    return onUpdateRecord || updateObject();
}

void Query::checkCanModify() const
{
    if (!canModify())
        throw Error(errorPrefix() + QStringLiteral("Não é possível modificar um conjunto de dados somente leitura"));
}

// Does more than check: an edit in progress is posted if something was modified and cancelled
// otherwise. Callers must expect events, errors and a changed view.
void Query::checkBrowseMode()
{
    checkActive();
    if (!editing())
        return;
    // Editors may still hold typed text, and handing it over can set modified_, so this comes
    // before the test.
    requestUpdateRecord();
    if (modified_)
        post();
    else
        cancel();
}

// ---------------------------------------------------------------------------------------------
// Navigation

void Query::placeCursor(int index)
{
    cur_ = index;
    eof_ = bof_ = view_.empty();
    resetRecordFlags();
}

void Query::afterMove()
{
    notifyScrolled();
    fire(afterScroll);
}

void Query::first()
{
    checkBrowseMode();
    fire(beforeScroll);
    placeCursor(view_.empty() ? -1 : 0);
    bof_ = true;
    afterMove();
}

void Query::last()
{
    checkBrowseMode();
    fire(beforeScroll);
    placeCursor(int(view_.size()) - 1);
    eof_ = true;
    afterMove();
}

void Query::next()
{
    checkBrowseMode();
    fire(beforeScroll);
    // At the end beforeScroll has already fired, but no afterScroll follows because nothing moves.
    if (eof_)
        return;
    bof_ = false;
    // Reaching the last row does not set eof_; only a further step does. With 3 rows, next on
    // index 2 keeps the cursor there and sets the flag, which is what ends a loop that runs until
    // eof.
    if (cur_ + 1 < int(view_.size())) {
        ++cur_;
        resetRecordFlags();
    } else {
        eof_ = true;
    }
    afterMove();
}

void Query::prior()
{
    checkBrowseMode();
    fire(beforeScroll);
    if (bof_)
        return;
    eof_ = false;
    if (cur_ > 0) {
        --cur_;
        resetRecordFlags();
    } else {
        bof_ = true;
    }
    afterMove();
}

// Returns the distance really moved. With 5 rows and the cursor on 3, moveBy(4) aims at 7, stops
// at 4, sets eof_ and returns 1.
int Query::moveBy(int distance)
{
    checkBrowseMode();
    fire(beforeScroll);
    if (!((distance > 0 && !eof_) || (distance < 0 && !bof_)))
        return 0;
    const int size = int(view_.size());
    const int from = cur_;
    int target = cur_ + distance;
    eof_ = bof_ = false;
    if (target >= size) {
        target = size - 1;
        eof_ = true;
    } else if (target < 0) {
        target = 0;
        bof_ = true;
    }
    if (target != cur_) {
        cur_ = target;
        resetRecordFlags();
    }
    afterMove();
    return cur_ - from;
}

void Query::moveTo(int index)
{
    checkActive();
    if (index < 0 || index >= int(view_.size()))
        throw Error(QStringLiteral("Registro fora do intervalo."));
    // Moving to the current row while browsing only clears the end flags, without events.
    if (index == cur_ && !editing()) {
        eof_ = bof_ = false;
        return;
    }
    checkBrowseMode();
    // Posting the pending edit may have removed a row from a filtered view, so the index is
    // checked a second time.
    if (index >= int(view_.size()))
        throw Error(QStringLiteral("Registro fora do intervalo."));
    fire(beforeScroll);
    placeCursor(index);
    afterMove();
}

// ---------------------------------------------------------------------------------------------
// Editing

void Query::edit()
{
    checkActive();
    if (editing())
        return;
    // An empty dataset has no record to edit, so a new one is begun instead.
    if (view_.empty()) {
        insert();
        return;
    }
    checkCanModify();
    fire(beforeEdit);
    // Edits go to this copy; the row keeps its old values until post, which is why cancel only has
    // to drop the buffer.
    buffer_ = currentRow()->values;
    resetRecordFlags();
    setState(DatasetState::Edit);
    notifyRecord(nullptr);
    fire(afterEdit);
}

void Query::insert() { beginInsert(false); }

void Query::append() { beginInsert(true); }

void Query::beginInsert(bool append)
{
    checkBrowseMode();
    checkCanModify();
    fire(beforeInsert);
    fire(beforeScroll);
    const int size = int(view_.size());
    // An insert goes before the current row, an append or an insert into an empty view at the end.
    const int pos = append || cur_ < 0 ? size : cur_;
    Row* before = currentRow();

    auto row = std::make_unique<Row>();
    row->id = nextRowId_++;
    row->values.resize(fields_.size());
    Row* raw = row.get();
    if (pos < size) {
        const Row* next = view_[size_t(pos)];
        // store_ also holds rows the view leaves out, so the place there is found through the row
        // that will follow, not through the view index.
        auto it = std::find_if(store_.begin(), store_.end(), [&](const auto& r) { return r.get() == next; });
        store_.insert(it, std::move(row));
    } else {
        store_.push_back(std::move(row));
    }
    if (notifying())
        emit rowAboutToBeInserted(pos);
    view_.insert(view_.begin() + pos, raw);
    cur_ = pos;
    eof_ = bof_ = false;
    if (notifying())
        emit rowInserted(pos);
    insertRow_ = raw;
    rowBeforeInsert_ = before;
    buffer_.assign(fields_.size(), QVariant());
    resetRecordFlags();
    setState(DatasetState::Insert);
    try {
        fire(onNewRecord);
    } catch (...) {
        // When the handler fails, the half-made row is taken out again and the cursor returns to
        // where it was.
        removeInsertRow();
        setState(DatasetState::Browse);
        notifyScrolled();
        throw;
    }
    // Defaults set by onNewRecord do not count as changes, so leaving an untouched new record
    // cancels it instead of posting it.
    modified_ = false;
    if (autoCalcFields)
        calculate(buffer_);
    notifyRecord(nullptr);
    fire(afterInsert);
    afterMove();
}

void Query::removeInsertRow()
{
    const int pos = indexOfRow(insertRow_);
    if (pos >= 0) {
        if (notifying())
            emit rowAboutToBeRemoved(pos);
        view_.erase(view_.begin() + pos);
        if (notifying())
            emit rowRemoved(pos);
    }
    auto it = std::find_if(store_.begin(), store_.end(), [&](const auto& r) { return r.get() == insertRow_; });
    if (it != store_.end())
        store_.erase(it);
    insertRow_ = nullptr;
    // Goes back to the record that was current before the insert, or to the nearest position if
    // that row is no longer in the view.
    int back = indexOfRow(rowBeforeInsert_);
    rowBeforeInsert_ = nullptr;
    if (back < 0 && !view_.empty())
        back = std::clamp(pos, 0, int(view_.size()) - 1);
    buffer_.clear();
    placeCursor(view_.empty() ? -1 : back);
}

// After the current row took new values: it leaves the view when the local filter no longer accepts
// it (the cursor stays at its place), otherwise the controls show it again.
void Query::showOrDropFiltered(Row& r)
{
    if (filtering() && !accepts(r)) {
        const int pos = cur_;
        if (notifying())
            emit rowAboutToBeRemoved(pos);
        // The row leaves only the view and stays in store_, so a later rebuild of the view can
        // show it again.
        view_.erase(view_.begin() + pos);
        if (notifying())
            emit rowRemoved(pos);
        placeCursor(view_.empty() ? -1 : std::min(pos, int(view_.size()) - 1));
        notifyScrolled();
    } else {
        notifyRecord(nullptr);
    }
}

void Query::post()
{
    checkActive();
    // Asked for even before the editing test, so that a listener's pending input is in the buffer
    // when it is checked and written.
    requestUpdateRecord();
    if (!editing())
        return;
    fire(beforePost);
    // A missing value throws before anything is stored, so the dataset stays in its editing state
    // with the buffer intact. Calculated fields are exempt.
    for (const auto& f : fields_)
        if (f->required && !f->isCalculated() && buffer_[size_t(f->index_)].isNull())
            throw Error(errorPrefix() + QStringLiteral("O campo '%1' deve ter um valor").arg(f->caption()));
    const bool inserting = state_ == DatasetState::Insert;
    // The database write comes before the buffer is moved into the row below, so the stored row
    // still has its former values at this point.
    if (!cachedUpdates_ && writesToDatabase())
        runWithErrorEvent(onPostError, [&] { writeRecord(inserting ? UpdateKind::Insert : UpdateKind::Modify); });

    Row* r = inserting ? insertRow_ : currentRow();
    if (cachedUpdates_) {
        if (inserting) {
            r->status = UpdateStatus::Inserted;
            r->cacheOrder = ++cacheCounter_;
        } else if (r->status == UpdateStatus::Unmodified) {
            // Only the first change of an unmodified row saves its original and takes an order
            // number. A second edit keeps both, and a row inserted in the cache stays Inserted.
            r->original = r->values;
            r->status = UpdateStatus::Modified;
            r->cacheOrder = ++cacheCounter_;
        }
    }
    r->values = std::move(buffer_);
    buffer_.clear();
    insertRow_ = rowBeforeInsert_ = nullptr;
    resetRecordFlags();
    setState(DatasetState::Browse);
    showOrDropFiltered(*r);
    fire(afterPost);
}

void Query::cancel()
{
    if (!editing())
        return;
    fire(beforeCancel);
    const bool inserting = state_ == DatasetState::Insert;
    if (inserting) {
        // Cancelling an insert removes the row altogether, which moves the cursor; cancelling an
        // edit leaves it in place, hence the different notices below.
        removeInsertRow();
    } else {
        buffer_.clear();
        resetRecordFlags();
    }
    setState(DatasetState::Browse);
    if (inserting)
        notifyScrolled();
    else
        notifyRecord(nullptr);
    fire(afterCancel);
}

void Query::deleteRecord()
{
    checkActive();
    // A record still being inserted was never stored, so deleting it amounts to cancelling.
    if (state_ == DatasetState::Insert) {
        cancel();
        return;
    }
    if (view_.empty())
        throw Error(errorPrefix() + QStringLiteral("Não é possível realizar esta operação em um conjunto de dados vazio"));
    checkCanModify();
    fire(beforeDelete);
    fire(beforeScroll);
    Row* r = currentRow();
    if (!cachedUpdates_ && writesToDatabase()) {
        runWithErrorEvent(onDeleteError, [&] {
            auto saved = std::make_pair(override_, overrideRow_);
            // For the length of the write the override points at the row's stored values rather
            // than at an edit buffer, and the earlier override returns even if the write throws.
            override_ = &r->values;
            overrideRow_ = r;
            ScopeExit restore{[&] { std::tie(override_, overrideRow_) = saved; }};
            writeRecord(UpdateKind::Delete);
        });
    }
    const int pos = cur_;
    if (notifying())
        emit rowAboutToBeRemoved(pos);
    view_.erase(view_.begin() + pos);
    if (notifying())
        emit rowRemoved(pos);
    // A row already known to the database stays in store_ marked Deleted, so the deletion can
    // still be applied. One that was only inserted in the cache disappears. A row modified earlier
    // keeps its order number.
    if (cachedUpdates_ && r->status != UpdateStatus::Inserted) {
        if (r->status == UpdateStatus::Unmodified)
            r->cacheOrder = ++cacheCounter_;
        r->status = UpdateStatus::Deleted;
    } else {
        auto it = std::find_if(store_.begin(), store_.end(), [&](const auto& x) { return x.get() == r; });
        if (it != store_.end())
            store_.erase(it);
    }
    buffer_.clear();
    setState(DatasetState::Browse);
    placeCursor(view_.empty() ? -1 : std::min(pos, int(view_.size()) - 1));
    notifyScrolled();
    fire(afterDelete);
    fire(afterScroll);
}

void Query::appendRecord(const QVariantList& values)
{
    append();
    // Surplus values are ignored, and an invalid one leaves whatever onNewRecord put in that
    // field.
    for (int i = 0; i < values.size() && i < fieldCount(); ++i)
        if (values[i].isValid())
            field(i).setValue(values[i]);
    post();
}

void Query::insertRecord(const QVariantList& values)
{
    insert();
    for (int i = 0; i < values.size() && i < fieldCount(); ++i)
        if (values[i].isValid())
            field(i).setValue(values[i]);
    post();
}

void Query::refreshRecordFrom(const Query& source)
{
    checkActive();
    Row* r = currentRow();
    // Refused while changes are pending, because the fresh values would overwrite them.
    if (editing() || (r && r->status != UpdateStatus::Unmodified))
        throw Error(errorPrefix() + QStringLiteral("Não é possível atualizar o registro com alterações pendentes."));
    if (!r)
        return;
    for (const auto& f : fields_) {
        if (f->isCalculated())
            continue;
        const Field* read = source.findField(f->fieldName());
        // A field without a namesake in the source takes the column at its own position, if there
        // is one.
        if (!read && f->index() < source.fieldCount())
            read = &source.field(f->index());
        if (!read)
            continue;
        QVariant v = convert::toFieldValue(read->value(), f->dataType());
        // Texts are cut to the declared size: with size 5, "ABCDEFG" becomes "ABCDE".
        if (f->dataType() == FieldType::String && f->size() > 0 && !v.isNull() && v.toString().size() > f->size())
            v = v.toString().left(f->size());
        r->values[size_t(f->index())] = std::move(v);
    }
    calculate(r->values);
    showOrDropFiltered(*r);
}

// ---------------------------------------------------------------------------------------------
// Notifications

void Query::deferError(std::exception_ptr error)
{
    // Only the first error is kept; later ones from the same round are dropped.
    if (!deferredError_)
        deferredError_ = std::move(error);
}

// Gives listeners the chance to write their input into the record. A listener reports failure
// through deferError, and the error is thrown here once the signal has returned, not from inside
// the slot.
void Query::requestUpdateRecord()
{
    deferredError_ = nullptr;
    emit updateRecordRequested();
    // The member is emptied before the throw, so the same error cannot surface again in a later
    // round.
    if (deferredError_)
        std::rethrow_exception(std::exchange(deferredError_, nullptr));
}

void Query::disableControls() { ++disabled_; }

void Query::enableControls()
{
    if (disabled_ == 0)
        return;
    // Calls nest, and only the one that matches the outermost disableControls wakes the listeners.
    if (--disabled_ > 0)
        return;
    changedWhileDisabled_ = false;
    // The single notices were withheld in the meantime, so listeners are told to read rows, state
    // and position all over again.
    emit aboutToReset();
    emit reset();
    emit stateChanged();
    emit scrolled();
}

void Query::notifyReset(bool before)
{
    if (!notifying()) {
        changedWhileDisabled_ = true;
        return;
    }
    if (!listened())
        return;
    if (before)
        emit aboutToReset();
    else
        emit reset();
}

void Query::notifyRecord(Field* f)
{
    if (notifying()) {
        if (listened())
            emit recordChanged(cur_, f);
    } else {
        changedWhileDisabled_ = true;
    }
}

void Query::notifyScrolled()
{
    if (notifying()) {
        if (listened())
            emit scrolled();
    } else {
        changedWhileDisabled_ = true;
    }
}

void Query::connectNotify(const QMetaMethod& signal)
{
    // The count lets listened() spare the emission of signals nobody receives. It is atomic
    // because connections may be made from another thread.
    if (signal.isValid())
        listeners_.fetch_add(1, std::memory_order_relaxed);
}

void Query::disconnectNotify(const QMetaMethod& signal)
{
    // a disconnection of everything (an invalid signal) says nothing of how many went: the count stays
    if (!signal.isValid())
        return;
    int n = listeners_.load(std::memory_order_relaxed);
    // A failed exchange puts the current count into n and tries again, and the loop stops at 0 so
    // the count never turns negative.
    while (n > 0 && !listeners_.compare_exchange_weak(n, n - 1, std::memory_order_relaxed)) {
    }
}

} // namespace kavro::db
