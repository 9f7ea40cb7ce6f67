/*
 * Keeps a table's rows in memory by handing whole row lists to loadRows, which replaces everything
 * held before. Opening and emptying both load an empty list. Loading from another dataset
 * therefore collects the present rows first, adds the converted source rows behind them and loads
 * the two together.
 */
#include "platform/db/MemDataset.h"

#include "platform/core/Exceptions.h"
#include "platform/db/FieldMemo.h"

namespace kavro::db {

MemDataset::MemDataset(QObject* owner) : Query(QString(), owner) {}

MemDataset::~MemDataset() = default;

void MemDataset::openCursor() { loadRows({}); }

void MemDataset::emptyTable()
{
    checkActive();
    // loadRows clears the edit buffer but leaves the state alone, so an edit in progress has to
    // end before it.
    if (editing())
        cancel();
    loadRows({});
    notifyScrolled();
}

void MemDataset::copyStructure(const Query& source)
{
    checkInactive();
    fieldList().clear();
    forgetFieldMemos(this);
    for (int i = 0; i < source.fieldCount(); ++i) {
        const Field& f = source.field(i);
        Field& copy = addField(f.fieldName(), f.dataType(), f.size());
        copy.displayLabel = f.displayLabel;
        copy.displayFormat = f.displayFormat;
        copy.editFormat = f.editFormat;
        copy.displayWidth = f.displayWidth;
        copy.visible = f.visible;
    }
}

void MemDataset::loadFromDataSet(Query& source)
{
    checkActive();
    checkBrowseMode();
    std::vector<int> from;
    for (int i = 0; i < fieldCount(); ++i) {
        // Calculated fields and names the source lacks map to -1, which yields a null value below.
        const Field* f = field(i).isCalculated() ? nullptr : source.findField(field(i).fieldName());
        from.push_back(f ? f->index() : -1);
    }
    std::vector<std::vector<QVariant>> rows;
    // Rows already in the table stay.
    for (int r = 0; r < recordCount(); ++r) {
        std::vector<QVariant> v;
        // Calculated columns can stay null here because loadRows computes them again.
        for (int i = 0; i < fieldCount(); ++i)
            v.push_back(field(i).isCalculated() ? QVariant() : valueAt(r, i));
        rows.push_back(std::move(v));
    }
    for (int r = 0; r < source.recordCount(); ++r) {
        std::vector<QVariant> v;
        for (int i = 0; i < fieldCount(); ++i)
            v.push_back(from[size_t(i)] < 0 ? QVariant()
                                            : convert::toFieldValue(source.valueAt(r, from[size_t(i)]), field(i).dataType()));
        rows.push_back(std::move(v));
    }
    loadRows(std::move(rows));
    notifyScrolled();
}

} // namespace kavro::db
