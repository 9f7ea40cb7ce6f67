#include "platform/db/FieldMemo.h"

#include <array>
#include <cstdint>

namespace kavro::db {
namespace {

constexpr size_t kFieldMemos = 256;

std::array<FieldMemo, kFieldMemos>& fieldMemos()
{
    thread_local std::array<FieldMemo, kFieldMemos> memos;
    return memos;
}

size_t fieldMemoSlot(const Query* dataSet, const QString& name)
{
    size_t h = 2166136261u ^ reinterpret_cast<uintptr_t>(dataSet);
    for (const QChar c : name)
        h = (h ^ c.unicode()) * 16777619u;
    return (h ^ (h >> 11)) % kFieldMemos;
}

} // namespace

FieldMemo& fieldMemo(const Query* dataSet, const QString& name) { return fieldMemos()[fieldMemoSlot(dataSet, name)]; }

void forgetFieldMemos(const Query* dataSet)
{
    for (FieldMemo& m : fieldMemos())
        if (m.dataSet == dataSet)
            m = FieldMemo{};
}

} // namespace kavro::db
