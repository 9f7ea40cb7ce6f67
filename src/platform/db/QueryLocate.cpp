// The dataset's bookmarks, Locate and the local sort: comparing values of a field's type.
#include "platform/db/Query.h"

#include "platform/core/Exceptions.h"
#include "platform/db/ScopeExit.h"

#include <QRegularExpression>
#include <algorithm>

namespace kavro::db {
namespace {

QStringList splitFieldNames(const QString& names)
{
    QStringList out;
    // Either separator will do and blank parts are dropped: "Nome; Data,," gives Nome and Data.
    for (const QString& n : names.split(QRegularExpression("[;,]"), Qt::SkipEmptyParts)) {
        const QString t = n.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

int compareValues(const QVariant& a, const QVariant& b, FieldType t, bool caseInsensitive)
{
    // A null comes before any value and equals another null, so an ascending sort puts nulls first
    // and a descending one puts them last.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    switch (t) {
    case FieldType::Float:
    case FieldType::Integer:
    case FieldType::Boolean: {
        const double x = convert::toFloat(a), y = convert::toFloat(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::Date:
    case FieldType::DateTime: {
        const QDateTime x = convert::toDateTime(a), y = convert::toDateTime(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    default: break;
    }
    const QString x = convert::toString(a), y = convert::toString(b);
    const int c = caseInsensitive ? QString::localeAwareCompare(x.toLower(), y.toLower()) : QString::localeAwareCompare(x, y);
    if (c != 0 || !caseInsensitive)
        return c;
    return 0;
}

} // namespace


Bookmark Query::bookmark() const
{
    const Row* r = currentRow();
    if (!r || state_ == DatasetState::Insert)
        return {};
    // Holds the row's id and not its position, so it still finds the row after a sort or a change
    // of filter.
    return Bookmark(r->id);
}

bool Query::bookmarkValid(const Bookmark& b) const
{
    if (b.isNull())
        return false;
    // Only rows in view count: a bookmark on a row the filter now hides isn't valid until the row
    // shows again.
    return std::any_of(view_.begin(), view_.end(), [&](const Row* r) { return r->id == b.id_; });
}

void Query::gotoBookmark(const Bookmark& b)
{
    checkBrowseMode();
    fire(beforeScroll);
    // Searched after beforeScroll, since that handler may change the view and an iterator taken
    // earlier might no longer hold.
    const auto it = std::find_if(view_.begin(), view_.end(), [&](const Row* r) { return r->id == b.id_; });
    if (b.isNull() || it == view_.end())
        throw Error(errorPrefix() + QStringLiteral("Registro não encontrado."));
    placeCursor(int(it - view_.begin()));
    afterMove();
}

std::vector<Field*> Query::fieldsOf(const QString& names)
{
    std::vector<Field*> out;
    for (const QString& n : splitFieldNames(names))
        out.push_back(&fieldByName(n));
    // Callers can rely on at least one field. An unknown name has already thrown in fieldByName.
    if (out.empty())
        throw Error(errorPrefix() + QStringLiteral("Nenhum campo informado."));
    return out;
}

namespace {

QVariantList valuesFor(const QVariant& values, size_t count)
{
    if (values.typeId() == QMetaType::QVariantList || values.typeId() == QMetaType::QStringList) {
        QVariantList l = values.toList();
        if (size_t(l.size()) == count)
            return l;
        // For a single field, a list of any other length is taken as the value itself.
        if (count == 1)
            return {values};
        throw Error(QStringLiteral("O número de valores não confere com o número de campos."));
    }
    if (count != 1)
        throw Error(QStringLiteral("O número de valores não confere com o número de campos."));
    return {values};
}

} // namespace

bool Query::matches(const Row& row, const std::vector<Field*>& fields, const QVariantList& values, LocateOptions o) const
{
    const Qt::CaseSensitivity cs = o.testFlag(LocateOption::CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (size_t k = 0; k < fields.size(); ++k) {
        const Field* f = fields[k];
        const QVariant& fv = row.values[size_t(f->index())];
        const QVariant& kv = values[int(k)];
        // An empty text key counts as null, so it matches only fields that are null.
        const bool keyNull = kv.isNull() || (kv.typeId() == QMetaType::QString && kv.toString().isEmpty());
        if (keyNull) {
            if (!fv.isNull())
                return false;
            continue;
        }
        if (fv.isNull())
            return false;
        const FieldType t = f->dataType();
        if (t == FieldType::String || (t == FieldType::Unknown && fv.typeId() == QMetaType::QString)) {
            const QString a = fv.toString();
            const QString b = convert::toString(kv);
            // PartialKey matches from the start of the text: "Mar" finds "Maria" but not "Ana
            // Maria". Other field types compare the whole value.
            if (o.testFlag(LocateOption::PartialKey) ? !a.startsWith(b, cs) : a.compare(b, cs) != 0)
                return false;
            continue;
        }
        QVariant key;
        try {
            key = kv.typeId() == QMetaType::QString && t != FieldType::Unknown ? convert::fromText(kv.toString(), t)
                                                                              : convert::toFieldValue(kv, t);
        } catch (const Error&) {
            // A key that can't be turned into the field's type can't match: "abc" against an
            // Integer field means not found, not an error.
            return false;
        }
        // A field of Unknown type is compared by the type of the value it holds in this row.
        if (compareValues(fv, key, t == FieldType::Unknown ? convert::typeOfValue(fv) : t, false) != 0)
            return false;
    }
    return true;
}

int Query::findRow(const std::vector<Field*>& fields, const QVariantList& values, LocateOptions o) const
{
    for (size_t i = 0; i < view_.size(); ++i)
        if (matches(*view_[i], fields, values, o))
            return int(i);
    return -1;
}

bool Query::locate(const QString& names, const QVariant& values, LocateOptions options)
{
    checkBrowseMode();
    // Names and values are resolved before beforeScroll fires, so a wrong name or a wrong number
    // of values throws with no event raised.
    const std::vector<Field*> fields = fieldsOf(names);
    const QVariantList keys = valuesFor(values, fields.size());
    fire(beforeScroll);
    const int idx = findRow(fields, keys, options);
    // The cursor stays where it was, although beforeScroll has already fired.
    if (idx < 0)
        return false;
    placeCursor(idx);
    afterMove();
    return true;
}

QVariant Query::lookup(const QString& names, const QVariant& values, const QString& resultFields)
{
    checkActive();
    const std::vector<Field*> fields = fieldsOf(names);
    const std::vector<Field*> results = fieldsOf(resultFields);
    // Neither moves the cursor nor fires scroll events. The empty options ask for a whole match
    // that respects case.
    const int idx = findRow(fields, valuesFor(values, fields.size()), {});
    if (idx < 0)
        return QVariant();
    // One result field gives its plain value; several give a list in the order they were named.
    if (results.size() == 1)
        return valueAt(idx, results[0]->index());
    QVariantList out;
    for (Field* f : results)
        out << valueAt(idx, f->index());
    return out;
}

void Query::sortOnFields(const QString& names, bool caseInsensitive, bool descending)
{
    checkBrowseMode();
    const std::vector<Field*> fields = fieldsOf(names);
    // Sorting moves the owning pointers and not the rows, so this one still leads to the same
    // record afterwards.
    Row* current = currentRow();
    notifyReset(true);
    ScopeExit done{[&] { notifyReset(false); }};
    // Sorts the store and not the view, so rows hidden by the filter are in order too when they
    // reappear. Being stable, it leaves rows that tie on all the fields in their former order,
    // also when descending.
    std::stable_sort(store_.begin(), store_.end(), [&](const auto& a, const auto& b) {
        for (Field* f : fields) {
            const int c = compareValues(a->values[size_t(f->index())], b->values[size_t(f->index())], f->dataType(),
                                        caseInsensitive);
            if (c != 0)
                return descending ? c > 0 : c < 0;
        }
        return false;
    });
    rebuildView();
    const int idx = indexOfRow(current);
    // With no current row, or one no longer in view, the index is -1 and the cursor goes to the
    // first row.
    placeCursor(view_.empty() ? -1 : std::max(idx, 0));
    notifyScrolled();
}

} // namespace kavro::db
