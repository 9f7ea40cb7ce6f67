// The dataset's fields and the values of its current record, the calculated fields and the local
// filter. Opening, states, navigation and editing are in Query.cpp.
#include "platform/db/Query.h"

#include "platform/core/Exceptions.h"
#include "platform/db/FieldMemo.h"
#include "platform/db/FilterExpression.h"
#include "platform/db/SameText.h"
#include "platform/db/ScopeExit.h"

#include <algorithm>
#include <utility>

namespace kavro::db {

// ---------------------------------------------------------------------------------------------
// Fields

Field* Query::findField(const QString& name)
{
    // Tries three places in turn: the memo slot, this dataset's own table of names, and a scan of
    // the fields that ignores case. A name that isn't found is kept in the table but never in a
    // slot.
    const size_t slot = fieldMemoSlot(this, name);
    FieldMemo& memo = fieldMemoAt(slot);
    // The slot may hold another dataset's or another name's entry, so everything is checked. The
    // order matters: the pointer is compared with the field now at that index before it is
    // followed, because the remembered field may have been destroyed.
    if (memo.dataSet == this && sameText(memo.name, name) && memo.index < fields_.size() && fields_[memo.index].get() == memo.field
        && sameText(memo.field->fieldName(), memo.fieldName))
        return memo.field;
    Field* found = nullptr;
    // names are looked up in the spelling callers write, again and again (each row of a list); a name
    // of no field too (an update object's parameters), kept as none until the fields change
    if (const auto it = fieldsByName_.constFind(name); it != fieldsByName_.cend()) {
        found = *it;
    } else {
        for (auto& f : fields_)
            if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0) {
                found = f.get();
                break;
            }
        // The key is the caller's spelling, so "Nome" and "NOME" become two entries for the same
        // field.
        fieldsByName_.insert(name, found);
    }
    if (found) {
        memo = FieldMemo{this, name, found->fieldName(), found, size_t(found->index_)};
        // Notes which slots this dataset filled, so that forgetOwnFieldMemos can clear just those.
        // Once the list is full the count becomes kManyMemoSlots, which must not be below the
        // list's size, or the next lookup would start adding to the list again.
        if (memoSlotCount_ < memoSlots_.size())
            memoSlots_[memoSlotCount_++] = static_cast<unsigned char>(slot);
        else
            memoSlotCount_ = kManyMemoSlots;
    }
    return found;
}

// The const form also writes to the memo and the table, so a lookup on a const dataset still
// changes shared state.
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
    // Needed even for a new name: the findField above has just stored it as belonging to no field,
    // and that answer would hide the field now added.
    fieldsByName_.clear();
    forgetOwnFieldMemos();
    // The insertion pushed the calculated fields along. With two data fields and one calculated,
    // the new field takes index 2 and the calculated one goes from 2 to 3.
    for (size_t i = 0; i < fields_.size(); ++i)
        fields_[i]->index_ = int(i);
    return ref;
}

Field& Query::addCalculatedField(const QString& name, FieldType type, int size)
{
    checkInactive();
    if (findField(name))
        throw Error(errorPrefix() + QStringLiteral("Campo '%1' já existe").arg(name));
    // Goes at the end, so no other field's index changes.
    auto f = std::make_unique<Field>(this, int(fields_.size()), name, type, FieldKind::Calculated, size);
    f->persistent_ = true;
    Field& ref = *f;
    fields_.push_back(std::move(f));
    fieldsByName_.clear();
    forgetOwnFieldMemos();
    return ref;
}

void Query::forgetOwnFieldMemos()
{
    // a dataset whose fields few names were looked up by (a statement run once) clears their slots alone
    if (memoSlotCount_ == kManyMemoSlots)
        forgetFieldMemos(this);
    else
        forgetFieldMemos(this, memoSlots_.data(), memoSlotCount_);
    memoSlotCount_ = 0;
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
    // The fields stand as they are for a result of the same columns in the same places (a dataset
    // opened again): the data fields first, each named as its column, then the calculated ones.
    const auto fieldsStand = [&] {
        const size_t columns = size_t(names.size());
        if (fields_.size() < columns)
            return false;
        for (size_t i = 0; i < fields_.size(); ++i) {
            const Field& f = *fields_[i];
            // Below the column count there must be data fields, and from there on calculated ones,
            // each at its own index.
            if (f.isCalculated() != (i >= columns) || f.index_ != int(i))
                return false;
            if (i >= columns)
                continue;
            const QString& name = names[qsizetype(i)];
            const QString& own = f.fieldName();
            // The same text pointer and length prove equality without reading the characters. Case
            // counts here, so a column that differs only in case goes through the rebuild below,
            // which still finds the field.
            if ((own.constData() != name.constData() || own.size() != name.size()) && own != name)
                return false;
            // A persistent field keeps the type it was declared with unless that is Unknown; other
            // fields must already have the column's type.
            if ((!f.persistent_ || f.type_ == FieldType::Unknown) && f.type_ != types[i])
                return false;
        }
        return true;
    };
    if (fieldsStand())
        return;
    // Checked before any field is moved, so the error leaves fields_ whole.
    for (const auto& f : fields_) {
        if (f->persistent_ && !f->isCalculated() && !names.contains(f->fieldName(), Qt::CaseInsensitive))
            throw Error(errorPrefix() + QStringLiteral("Campo '%1' não encontrado").arg(f->fieldName()));
    }
    // The loops below move the fields out of fields_, so their addresses are noted now for the
    // comparison at the end.
    std::vector<const Field*> before;
    before.reserve(fields_.size());
    for (const auto& f : fields_)
        before.push_back(f.get());
    std::vector<std::unique_ptr<Field>> next;
    next.reserve(size_t(names.size()) + fields_.size());
    for (int i = 0; i < names.size(); ++i) {
        std::unique_ptr<Field> f;
        for (auto& old : fields_) {
            // A field already taken leaves a null pointer behind. If the result has two columns
            // named ID, the first takes the existing field and the second gets a new one.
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
            // Calculated fields follow the columns in their former order: after three columns, the
            // first of them gets index 3.
            old->index_ = int(next.size());
            next.push_back(std::move(old));
        }
    }
    // the memos stand while the same fields stand in the same places (a list opened again)
    const bool same = next.size() == fields_.size()
                      && std::equal(next.begin(), next.end(), before.begin(), [](const auto& f, const Field* b) { return f.get() == b; });
    // Data fields that matched no column are still owned by the old vector and are destroyed here,
    // so pointers to them end with this line.
    fields_ = std::move(next);
    fieldsByName_.clear();
    if (!same)
        forgetOwnFieldMemos();
}

// ---------------------------------------------------------------------------------------------
// Values of the current record

const std::vector<QVariant>* Query::activeValues() const
{
    // The order decides what handlers see: first the row set by a filter, calculation or update,
    // then the edit buffer, then the row under the cursor.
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
    // overrideRow_ may be null while override_ is set, as when calculate works on a new record.
    // That null is returned rather than the row under the cursor.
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
    // A record not yet in the database has no old value, so the answer is an empty variant and not
    // the present value.
    if (!r || r == insertRow_ || r->status == UpdateStatus::Inserted)
        return QVariant();
    // An empty original means the row hasn't changed, and its present values are then the old
    // ones.
    const std::vector<QVariant>& v = r->original.empty() ? r->values : r->original;
    return fieldIndex >= 0 && fieldIndex < int(v.size()) ? v[size_t(fieldIndex)] : QVariant();
}

QVariant Query::valueAt(int row, int fieldIndex) const
{
    if (row < 0 || row >= int(view_.size()) || fieldIndex < 0)
        return QVariant();
    // While the current row is edited, its newest values are in the buffer and not in the row.
    const std::vector<QVariant>& v = (row == cur_ && editing()) ? buffer_ : view_[size_t(row)]->values;
    return fieldIndex < int(v.size()) ? v[size_t(fieldIndex)] : QVariant();
}

void Query::readRow(int row, const std::function<void()>& fn) const
{
    if (row < 0 || row >= int(view_.size()))
        return;
    // The current row is read without an override, so fn sees the edit buffer if there is one.
    // Other rows are shown through override_ and the cursor doesn't move.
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
    // Grows to the number of fields, or further if the index lies beyond it, with the new places
    // unassigned.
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
    // A write to a calculated field from onCalcFields goes straight into the row being calculated.
    // It needs no edit mode and skips the readOnly test, validation and the change events.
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
    // A size of 0 means no limit. With size 5, "abcdefgh" is cut to "abcde" without an error.
    if (t == FieldType::String && field.size() > 0 && !v.isNull() && v.toString().size() > field.size())
        v = v.toString().left(field.size());

    if (calcWrite) {
        (*override_)[size_t(i)] = v;
        return;
    }
    // Runs before anything is stored, so an exception from the handler leaves the buffer and the
    // assigned and modified flags as they were.
    if (field.onValidate)
        field.onValidate(field, v);
    if (i >= int(buffer_.size()))
        buffer_.resize(fields_.size());
    buffer_[size_t(i)] = v;
    setFieldAssigned(i, true);
    modified_ = true;
    // Comes after the new value is in the buffer, which the calculation reads, and before the
    // notice, so listeners see matching calculated values.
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
            // Cleared first, so a field the handler leaves alone ends up null instead of keeping
            // an earlier result.
            if (size_t(f->index_) < values.size())
                values[size_t(f->index_)] = QVariant();
        }
    if (!any)
        return;
    const Row* row = nullptr;
    // The row is found by the address of its values, which gives the handler access to its status
    // and old values. The buffer stands for the current row, or for none during an insert.
    if (&values == &buffer_)
        row = state_ == DatasetState::Insert ? nullptr : currentRow();
    else
        for (const auto& r : store_)
            if (&r->values == &values) {
                row = r.get();
                break;
            }
    // The state is saved with the override because this also runs in the middle of an edit, which
    // must go on in its own state.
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
        // Written without the size test that calculate makes, so the rows must already have a
        // place for each calculated field.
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
    // Both filters must accept the row. The expression goes first, and the handler isn't asked
    // about rows it has refused.
    if (filterExpr_ && !filterExpr_->evaluate(*this, filterOptions))
        return false;
    return !onFilterRecord || onFilterRecord(*this);
}

void Query::rebuildView()
{
    view_.clear();
    view_.reserve(store_.size());
    // Deleted rows leave the view but stay in the store, where applyUpdates still finds them. The
    // row being inserted is shown whatever the filter says.
    for (auto& r : store_)
        if (r->status != UpdateStatus::Deleted && (r.get() == insertRow_ || accepts(*r)))
            view_.push_back(r.get());
}

int Query::indexOfRow(const Row* row) const
{
    if (!row)
        return -1;
    // The row asked for is often the current one, and this answers without a search.
    if (cur_ >= 0 && cur_ < int(view_.size()) && view_[size_t(cur_)] == row)
        return cur_;
    const auto it = std::find(view_.begin(), view_.end(), row);
    return it == view_.end() ? -1 : int(it - view_.begin());
}

void Query::setFiltered(bool on)
{
    // With the dataset closed there are no rows to filter, so only the flag is kept.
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
    // Called after the block, so listeners have been told the reset is over before the move to the
    // first row.
    first();
}

void Query::setFilter(const QString& text)
{
    // Parsed before anything is assigned: if the parse throws, the former text and expression stay
    // in force together.
    auto parsed = FilterExpression::parse(text);
    filterText_ = text;
    filterExpr_ = std::move(parsed);
    if (active() && filtered_)
        setFiltered(true);
}

} // namespace kavro::db
