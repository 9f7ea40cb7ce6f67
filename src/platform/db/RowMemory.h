#pragma once
// The value vectors of a dataset's rows, emptied and kept from one opening to the next. A list that
// is closed and opened again (each search, each refresh) fills the vectors its last result had
// instead of allocating one a row and giving them all back at the close: with glibc's defaults the
// freed heap goes back to the system and every page of it faults in again at the next opening.
// A vector given back keeps its values until it is taken again: they go just before the new row is
// read into the same memory, then in the processor's cache, instead of in a pass of their own over
// the whole last result at the close (thousands of rows are megabytes of values).
#include <QVariant>

#include <cstddef>
#include <utility>
#include <vector>

namespace kavro::db {

class RowMemory {
public:
    // An empty vector with room for n values: one kept from an earlier result when there is one
    // (its old values go now).
    std::vector<QVariant> take(std::size_t n)
    {
        std::vector<QVariant> v = takeAsItIs(0);
        v.clear();
        v.reserve(n);
        return v;
    }
    // A vector with room for n values and the old values it holds (none for a new one), for a reader
    // that writes each of its values over the old one (and leaves one that is the same as it stands).
    std::vector<QVariant> takeAsItIs(std::size_t n)
    {
        std::vector<QVariant> v;
        if (!spare_.empty()) {
            v = std::move(spare_.back());
            spare_.pop_back();
        }
        v.reserve(n);
        return v;
    }
    // A row's vector back: its room stays, its values until it is taken again.
    void giveBack(std::vector<QVariant>&& values)
    {
        if (values.capacity() == 0)
            return;
        spare_.push_back(std::move(values));
    }
    // Keeps at most n vectors (those of the rows the dataset holds now, enough for its next result
    // of the same size).
    void keepAtMost(std::size_t n)
    {
        if (spare_.size() > n)
            spare_.resize(n);
    }
    std::size_t kept() const { return spare_.size(); }

    // The list the last result's rows came in, emptied: a read by a key opened again and again
    // allocates no list for its row. Only a short list's room is kept.
    std::vector<std::vector<QVariant>> takeList() { return std::move(list_); }
    void giveBackList(std::vector<std::vector<QVariant>>&& rows)
    {
        if (rows.capacity() > kListRoom)
            return;
        rows.clear();
        list_ = std::move(rows);
    }

private:
    static constexpr std::size_t kListRoom = 64;
    std::vector<std::vector<QVariant>> spare_;
    std::vector<std::vector<QVariant>> list_;
};

} // namespace kavro::db
