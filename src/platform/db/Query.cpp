// The dataset: fields and the values of the current record, calculated fields and the local filter,
// opening and closing, states, navigation, editing and the notifications of grids and editors. The
// statement is run in QueryStatement.cpp; records are written and the cached updates kept in
// QueryCachedUpdates.cpp; bookmarks, locate and sort are in QueryLocate.cpp.
#include "platform/db/Query.h"

#include "platform/core/Exceptions.h"
#include "platform/db/FieldMemo.h"
#include "platform/db/FilterExpression.h"
#include "platform/db/ScopeExit.h"

#include <algorithm>
#include <utility>

namespace kavro::db {

// ---------------------------------------------------------------------------------------------
// Fields

Field* Query::findField(const QString& name)
{
    FieldMemo& memo = fieldMemo(this, name);
    if (memo.dataSet == this && memo.name == name && memo.index < fields_.size() && fields_[memo.index].get() == memo.field
        && memo.field->fieldName() == memo.fieldName)
        return memo.field;
    Field* found = nullptr;
    // names are looked up in the spelling callers write, again and again (each row of a list)
    if (const auto it = fieldsByName_.constFind(name); it != fieldsByName_.cend()) {
        found = *it;
    } else {
        for (auto& f : fields_)
            if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0) {
                fieldsByName_.insert(name, f.get());
                found = f.get();
                break;
            }
    }
    if (found)
        memo = FieldMemo{this, name, found->fieldName(), found, size_t(found->index_)};
    return found;
}

const Field* Query::findField(const QString& name) const { return const_cast<Query*>(this)->findField(name); }

Field& Query::fieldByName(const QString& name)
{
    if (Field* f = findField(name))
        return *f;
    throw Error(QStringLiteral("Campo '%1' não encontrado").arg(name));
}

QStringList Query::fieldNames() const
{
    QStringList out;
    for (const auto& f : fields_)
        out << f->fieldName();
    return out;
}

Field& Query::addField(const QString& name, FieldType type, int size)
{
    checkInactive();
    if (findField(name))
        throw Error(errorPrefix() + QStringLiteral("Campo '%1' já existe").arg(name));
    // Data fields come before the calculated ones.
    int at = dataFieldCount();
    auto f = std::make_unique<Field>(this, at, name, type, FieldKind::Data, size);
    f->persistent_ = true;
    Field& ref = *f;
    fields_.insert(fields_.begin() + at, std::move(f));
    fieldsByName_.clear();
    forgetFieldMemos(this);
    for (size_t i = 0; i < fields_.size(); ++i)
        fields_[i]->index_ = int(i);
    return ref;
}

Field& Query::addCalculatedField(const QString& name, FieldType type, int size)
{
    checkInactive();
    if (findField(name))
        throw Error(errorPrefix() + QStringLiteral("Campo '%1' já existe").arg(name));
    auto f = std::make_unique<Field>(this, int(fields_.size()), name, type, FieldKind::Calculated, size);
    f->persistent_ = true;
    Field& ref = *f;
    fields_.push_back(std::move(f));
    fieldsByName_.clear();
    forgetFieldMemos(this);
    return ref;
}

int Query::dataFieldCount() const
{
    int n = 0;
    for (const auto& f : fields_)
        if (!f->isCalculated())
            ++n;
    return n;
}

void Query::setFieldsFrom(const QStringList& names, const std::vector<FieldType>& types)
{
    for (const auto& f : fields_) {
        if (f->persistent_ && !f->isCalculated() && !names.contains(f->fieldName(), Qt::CaseInsensitive))
            throw Error(errorPrefix() + QStringLiteral("Campo '%1' não encontrado").arg(f->fieldName()));
    }
    std::vector<const Field*> before;
    before.reserve(fields_.size());
    for (const auto& f : fields_)
        before.push_back(f.get());
    std::vector<std::unique_ptr<Field>> next;
    next.reserve(size_t(names.size()) + fields_.size());
    for (int i = 0; i < names.size(); ++i) {
        std::unique_ptr<Field> f;
        for (auto& old : fields_) {
            if (old && !old->isCalculated() && old->fieldName().compare(names[i], Qt::CaseInsensitive) == 0) {
                f = std::move(old);
                break;
            }
        }
        if (f) {
            f->index_ = i;
            if (!f->persistent_ || f->type_ == FieldType::Unknown)
                f->type_ = types[size_t(i)];
        } else {
            f = std::make_unique<Field>(this, i, names[i], types[size_t(i)]);
        }
        next.push_back(std::move(f));
    }
    for (auto& old : fields_) {
        if (old && old->isCalculated()) {
            old->index_ = int(next.size());
            next.push_back(std::move(old));
        }
    }
    // the memos stand while the same fields stand in the same places (a list opened again)
    const bool same = next.size() == fields_.size()
                      && std::equal(next.begin(), next.end(), before.begin(), [](const auto& f, const Field* b) { return f.get() == b; });
    fields_ = std::move(next);
    fieldsByName_.clear();
    if (!same)
        forgetFieldMemos(this);
}

// ---------------------------------------------------------------------------------------------
// Values of the current record

const std::vector<QVariant>* Query::activeValues() const
{
    if (override_)
        return override_;
    if (editing())
        return &buffer_;
    if (cur_ >= 0 && cur_ < int(view_.size()))
        return &view_[size_t(cur_)]->values;
    return nullptr;
}

const Query::Row* Query::activeRow() const
{
    if (override_)
        return overrideRow_;
    if (state_ == DatasetState::Insert)
        return nullptr;
    return currentRow();
}

Query::Row* Query::currentRow() const
{
    if (cur_ >= 0 && cur_ < int(view_.size()))
        return view_[size_t(cur_)];
    return nullptr;
}

QVariant Query::currentValue(int fieldIndex) const
{
    const std::vector<QVariant>* v = activeValues();
    if (!v || fieldIndex < 0 || fieldIndex >= int(v->size()))
        return QVariant();
    return (*v)[size_t(fieldIndex)];
}

QVariant Query::oldFieldValue(int fieldIndex) const
{
    const Row* r = activeRow();
    if (!r || r == insertRow_ || r->status == UpdateStatus::Inserted)
        return QVariant();
    const std::vector<QVariant>& v = r->original.empty() ? r->values : r->original;
    return fieldIndex >= 0 && fieldIndex < int(v.size()) ? v[size_t(fieldIndex)] : QVariant();
}

QVariant Query::valueAt(int row, int fieldIndex) const
{
    if (row < 0 || row >= int(view_.size()) || fieldIndex < 0)
        return QVariant();
    const std::vector<QVariant>& v = (row == cur_ && editing()) ? buffer_ : view_[size_t(row)]->values;
    return fieldIndex < int(v.size()) ? v[size_t(fieldIndex)] : QVariant();
}

void Query::readRow(int row, const std::function<void()>& fn) const
{
    if (row < 0 || row >= int(view_.size()))
        return;
    if (row == cur_ && !override_) {
        fn();
        return;
    }
    auto* self = const_cast<Query*>(this);
    auto saved = std::make_pair(override_, overrideRow_);
    self->override_ = &view_[size_t(row)]->values;
    self->overrideRow_ = view_[size_t(row)];
    ScopeExit restore{[&] { std::tie(self->override_, self->overrideRow_) = saved; }};
    fn();
}

bool Query::fieldAssigned(int fieldIndex) const
{
    return fieldIndex >= 0 && fieldIndex < int(assigned_.size()) && assigned_[size_t(fieldIndex)];
}

void Query::setFieldAssigned(int fieldIndex, bool on)
{
    if (fieldIndex < 0)
        return;
    if (int(assigned_.size()) <= fieldIndex)
        assigned_.resize(fields_.size() > size_t(fieldIndex) ? fields_.size() : size_t(fieldIndex) + 1, 0);
    assigned_[size_t(fieldIndex)] = on;
}

void Query::resetRecordFlags()
{
    assigned_.assign(fields_.size(), 0);
    modified_ = false;
}

void Query::setFieldValue(Field& field, const QVariant& value)
{
    const int i = field.index();
    const bool calcWrite = state_ == DatasetState::CalcFields && field.isCalculated() && override_;
    if (!calcWrite) {
        if (!editing())
            throw Error(errorPrefix() + QStringLiteral("O conjunto de dados não está em modo de edição ou inserção"));
        if (field.readOnly)
            throw Error(QStringLiteral("O campo '%1' não pode ser modificado").arg(field.fieldName()));
    }
    const FieldType t = field.dataType();
    QVariant v;
    if (value.typeId() == QMetaType::QString
        && (t == FieldType::Float || t == FieldType::Integer || t == FieldType::Boolean)) {
        v = convert::fromText(value.toString(), t);
    } else {
        v = convert::toFieldValue(value, t);
        if (v.isNull() && value.typeId() == QMetaType::QString && !value.toString().trimmed().isEmpty()
            && (t == FieldType::Date || t == FieldType::DateTime))
            v = convert::fromText(value.toString(), t);   // throws: not a date
    }
    if (t == FieldType::String && field.size() > 0 && !v.isNull() && v.toString().size() > field.size())
        v = v.toString().left(field.size());

    if (calcWrite) {
        (*override_)[size_t(i)] = v;
        return;
    }
    if (field.onValidate)
        field.onValidate(field, v);
    if (i >= int(buffer_.size()))
        buffer_.resize(fields_.size());
    buffer_[size_t(i)] = v;
    setFieldAssigned(i, true);
    modified_ = true;
    if (autoCalcFields && onCalcFields && !field.isCalculated())
        calculate(buffer_);
    notifyRecord(&field);
    if (field.onChange)
        field.onChange(field);
}

// ---------------------------------------------------------------------------------------------
// Calculated fields and the filter

void Query::calculate(std::vector<QVariant>& values)
{
    if (!onCalcFields)
        return;
    bool any = false;
    for (const auto& f : fields_)
        if (f->isCalculated()) {
            any = true;
            if (size_t(f->index_) < values.size())
                values[size_t(f->index_)] = QVariant();
        }
    if (!any)
        return;
    const Row* row = nullptr;
    if (&values == &buffer_)
        row = state_ == DatasetState::Insert ? nullptr : currentRow();
    else
        for (const auto& r : store_)
            if (&r->values == &values) {
                row = r.get();
                break;
            }
    auto saved = std::make_tuple(override_, overrideRow_, state_);
    override_ = &values;
    overrideRow_ = row;
    state_ = DatasetState::CalcFields;
    ScopeExit restore{[&] { std::tie(override_, overrideRow_, state_) = saved; }};
    onCalcFields(*this);
}

void Query::calculateAll()
{
    if (!onCalcFields)
        return;
    // the calculated fields' places, found once for all the rows
    std::vector<size_t> calculated;
    for (const auto& f : fields_)
        if (f->isCalculated())
            calculated.push_back(size_t(f->index_));
    if (calculated.empty())
        return;
    auto saved = std::make_tuple(override_, overrideRow_, state_);
    ScopeExit restore{[&] { std::tie(override_, overrideRow_, state_) = saved; }};
    state_ = DatasetState::CalcFields;
    for (auto& r : store_) {
        for (const size_t i : calculated)
            r->values[i] = QVariant();
        override_ = &r->values;
        overrideRow_ = r.get();
        onCalcFields(*this);
    }
}

bool Query::filtering() const { return filtered_ && (filterExpr_ || onFilterRecord); }

bool Query::accepts(Row& row)
{
    if (!filtering())
        return true;
    auto saved = std::make_tuple(override_, overrideRow_, state_);
    override_ = &row.values;
    overrideRow_ = &row;
    state_ = DatasetState::Filter;
    ScopeExit restore{[&] { std::tie(override_, overrideRow_, state_) = saved; }};
    if (filterExpr_ && !filterExpr_->evaluate(*this, filterOptions))
        return false;
    return !onFilterRecord || onFilterRecord(*this);
}

void Query::rebuildView()
{
    view_.clear();
    view_.reserve(store_.size());
    for (auto& r : store_)
        if (r->status != UpdateStatus::Deleted && (r.get() == insertRow_ || accepts(*r)))
            view_.push_back(r.get());
}

int Query::indexOfRow(const Row* row) const
{
    if (!row)
        return -1;
    if (cur_ >= 0 && cur_ < int(view_.size()) && view_[size_t(cur_)] == row)
        return cur_;
    const auto it = std::find(view_.begin(), view_.end(), row);
    return it == view_.end() ? -1 : int(it - view_.begin());
}

void Query::setFiltered(bool on)
{
    if (!active()) {
        filtered_ = on;
        return;
    }
    checkBrowseMode();
    filtered_ = on;
    notifyReset(true);
    {
        ScopeExit done{[&] { notifyReset(false); }};
        rebuildView();
        placeCursor(view_.empty() ? -1 : 0);
    }
    first();
}

void Query::setFilter(const QString& text)
{
    auto parsed = FilterExpression::parse(text);
    filterText_ = text;
    filterExpr_ = std::move(parsed);
    if (active() && filtered_)
        setFiltered(true);
}

// ---------------------------------------------------------------------------------------------
// Opening and reading

void Query::open()
{
    if (active())
        close();
    fire(beforeOpen);
    openCursor();
    setState(DatasetState::Browse);
    fire(afterOpen);
    // What the after-open set on the fields (display formats) shows in the controls at once.
    if (active())
        notifyRecord(nullptr);
    if (!view_.empty())
        fire(afterScroll);
}

void Query::close()
{
    if (!active())
        return;
    fire(beforeClose);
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
    state_ = DatasetState::Inactive;
    notifyReset(false);
    if (notifying())
        emit stateChanged();
    fire(afterClose);
}

void Query::dropRows()
{
    for (auto& row : store_)
        rowMemory_.giveBack(std::move(row->values));
    store_.clear();
}

void Query::loadRows(std::vector<std::vector<QVariant>> rows)
{
    notifyReset(true);
    ScopeExit done{[&] { notifyReset(false); }};
    const size_t n = fields_.size();
    dropRows();
    view_.clear();
    buffer_.clear();
    insertRow_ = rowBeforeInsert_ = nullptr;
    store_.reserve(rows.size());
    nextRowId_ = 1;
    ++rowsGeneration_;
    cacheCounter_ = 0;
    for (auto& values : rows) {
        auto row = std::make_unique<Row>();
        row->values = std::move(values);
        row->values.resize(n);
        row->id = nextRowId_++;
        store_.push_back(std::move(row));
    }
    // room for a result as large as this one, no more
    rowMemory_.keepAtMost(store_.size());
    try {
        calculateAll();
        rebuildView();
    } catch (...) {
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
}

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
        for (Field* f : keys)
            keyValues << f->value();
    }
    const int position = cur_;
    if (writesToDatabase())
        openCursor();
    int target = -1;
    if (!keys.empty())
        target = findRow(fieldsOf(keyFields.join(';')), keyValues, {});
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
    const Row* current = currentRow();
    notifyReset(true);
    {
        ScopeExit done{[&] { notifyReset(false); }};
        calculateAll();
        rebuildView();
        const int target = indexOfRow(current);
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
    if (notifying())
        emit stateChanged();
    else
        changedWhileDisabled_ = true;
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
    if (cachedUpdates_ || !writesToDatabase())
        return true;
    return onUpdateRecord || updateObject();
}

void Query::checkCanModify() const
{
    if (!canModify())
        throw Error(errorPrefix() + QStringLiteral("Não é possível modificar um conjunto de dados somente leitura"));
}

void Query::checkBrowseMode()
{
    checkActive();
    if (!editing())
        return;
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
    if (eof_)
        return;
    bof_ = false;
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
    if (index == cur_ && !editing()) {
        eof_ = bof_ = false;
        return;
    }
    checkBrowseMode();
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
    if (view_.empty()) {
        insert();
        return;
    }
    checkCanModify();
    fire(beforeEdit);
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
    const int pos = append || cur_ < 0 ? size : cur_;
    Row* before = currentRow();

    auto row = std::make_unique<Row>();
    row->id = nextRowId_++;
    row->values.resize(fields_.size());
    Row* raw = row.get();
    if (pos < size) {
        const Row* next = view_[size_t(pos)];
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
        removeInsertRow();
        setState(DatasetState::Browse);
        notifyScrolled();
        throw;
    }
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
    requestUpdateRecord();
    if (!editing())
        return;
    fire(beforePost);
    for (const auto& f : fields_)
        if (f->required && !f->isCalculated() && buffer_[size_t(f->index_)].isNull())
            throw Error(errorPrefix() + QStringLiteral("O campo '%1' deve ter um valor").arg(f->caption()));
    const bool inserting = state_ == DatasetState::Insert;
    if (!cachedUpdates_ && writesToDatabase())
        runWithErrorEvent(onPostError, [&] { writeRecord(inserting ? UpdateKind::Insert : UpdateKind::Modify); });

    Row* r = inserting ? insertRow_ : currentRow();
    if (cachedUpdates_) {
        if (inserting) {
            r->status = UpdateStatus::Inserted;
            r->cacheOrder = ++cacheCounter_;
        } else if (r->status == UpdateStatus::Unmodified) {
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
    if (editing() || (r && r->status != UpdateStatus::Unmodified))
        throw Error(errorPrefix() + QStringLiteral("Não é possível atualizar o registro com alterações pendentes."));
    if (!r)
        return;
    for (const auto& f : fields_) {
        if (f->isCalculated())
            continue;
        const Field* read = source.findField(f->fieldName());
        if (!read && f->index() < source.fieldCount())
            read = &source.field(f->index());
        if (!read)
            continue;
        QVariant v = convert::toFieldValue(read->value(), f->dataType());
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
    if (!deferredError_)
        deferredError_ = std::move(error);
}

void Query::requestUpdateRecord()
{
    deferredError_ = nullptr;
    emit updateRecordRequested();
    if (deferredError_)
        std::rethrow_exception(std::exchange(deferredError_, nullptr));
}

void Query::disableControls() { ++disabled_; }

void Query::enableControls()
{
    if (disabled_ == 0)
        return;
    if (--disabled_ > 0)
        return;
    changedWhileDisabled_ = false;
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
    if (before)
        emit aboutToReset();
    else
        emit reset();
}

void Query::notifyRecord(Field* f)
{
    if (notifying())
        emit recordChanged(cur_, f);
    else
        changedWhileDisabled_ = true;
}

void Query::notifyScrolled()
{
    if (notifying())
        emit scrolled();
    else
        changedWhileDisabled_ = true;
}

} // namespace kavro::db
