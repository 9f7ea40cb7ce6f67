/*
 * Keeps one fixed table of memos for each thread, so lookups need no lock and the forget functions
 * clear only the calling thread's memos.
 */
#include "platform/db/FieldMemo.h"

#include <QHashFunctions>

#include <array>
#include <cstdint>

namespace kavro::db {
namespace {

std::array<FieldMemo, kFieldMemos>& fieldMemos()
{
    thread_local std::array<FieldMemo, kFieldMemos> memos;
    return memos;
}

} // namespace

size_t fieldMemoSlot(const Query* dataSet, const QString& name)
{
    // Qt's hash of a text reads it by blocks, not a character at a time
    const size_t h = qHash(QStringView(name), size_t(reinterpret_cast<uintptr_t>(dataSet)));
    // The modulo by 256 keeps only the low eight bits, so higher bits are folded into them first.
    return (h ^ (h >> 11) ^ (h >> 23)) % kFieldMemos;
}

FieldMemo& fieldMemoAt(size_t slot) { return fieldMemos()[slot]; }

void forgetFieldMemos(const Query* dataSet)
{
    for (FieldMemo& m : fieldMemos())
        if (m.dataSet == dataSet)
            m = FieldMemo{};
}

void forgetFieldMemos(const Query* dataSet, const unsigned char* places, size_t count)
{
    auto& memos = fieldMemos();
    // Another dataset may have taken the slot since, and its memo must stay.
    for (size_t i = 0; i < count; ++i)
        if (FieldMemo& m = memos[places[i]]; m.dataSet == dataSet)
            m = FieldMemo{};
}

} // namespace kavro::db
