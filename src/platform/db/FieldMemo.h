#pragma once
// The fields that datasets found last by name: a list's calculations and its grid look the same
// few names up for every row and cell, and a hit here costs a short hash and a compare where the
// dataset's own map hashes the name in full. A dataset forgets its memos whenever its fields
// change (and when it goes), as it empties its own map.
#include <QString>

#include <cstddef>

namespace kavro::db {

class Field;
class Query;

struct FieldMemo {
    const Query* dataSet = nullptr;
    QString name;                  // as looked up
    QString fieldName;             // the field's own name then
    Field* field = nullptr;
    size_t index = 0;              // the field's place among the dataset's fields
};

// The memo slot of a dataset and a name (it may hold another dataset's or name's memo).
FieldMemo& fieldMemo(const Query* dataSet, const QString& name);
void forgetFieldMemos(const Query* dataSet);

} // namespace kavro::db
