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

inline constexpr size_t kFieldMemos = 256;

// The place of the memo slot of a dataset and a name, and the slot there (it may hold another
// dataset's or name's memo).
size_t fieldMemoSlot(const Query* dataSet, const QString& name);
FieldMemo& fieldMemoAt(size_t slot);
inline FieldMemo& fieldMemo(const Query* dataSet, const QString& name) { return fieldMemoAt(fieldMemoSlot(dataSet, name)); }
// Every memo of the dataset; or those of the slots at `places` alone, where it wrote all it has.
void forgetFieldMemos(const Query* dataSet);
void forgetFieldMemos(const Query* dataSet, const unsigned char* places, size_t count);

} // namespace kavro::db
