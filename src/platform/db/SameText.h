#pragma once
// Two texts of the same characters, compared as code units (QString's ==): shared text (a name
// against the copy taken of it) without reading them, and no call into Qt for a short name.
#include <QString>

#include <cstring>

namespace kavro::db {

inline bool sameText(const QString& a, const QString& b)
{
    return a.size() == b.size()
           && (a.constData() == b.constData() || std::memcmp(a.constData(), b.constData(), size_t(a.size()) * sizeof(QChar)) == 0);
}

} // namespace kavro::db
