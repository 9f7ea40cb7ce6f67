#pragma once
// A piece of SQL text that can only come from a string literal of the program (table names,
// column expressions, fixed conditions). Values never travel this way: they are bound.
#include <QString>
#include <cstddef>

namespace kavro::db {

class SqlFragment {
public:
    template <std::size_t N>
    consteval SqlFragment(const char (&literal)[N]) : text_(literal), size_(N - 1) {}

    QString toString() const { return QString::fromUtf8(text_, qsizetype(size_)); }
    bool isEmpty() const { return size_ == 0; }
    bool isBlank() const { return toString().trimmed().isEmpty(); }

private:
    const char* text_;
    std::size_t size_;
};

} // namespace kavro::db
