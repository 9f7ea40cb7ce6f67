#pragma once
// A text value read from the database's UTF-8 bytes, whole: QString::fromUtf8 drops a leading byte
// order mark, which is part of a stored document (a supplier's XML file as it came).
#include <QString>

namespace kavro::db {

inline QString textFromUtf8(const char* bytes, qsizetype size)
{
    if (size >= 3 && bytes[0] == '\xEF' && bytes[1] == '\xBB' && bytes[2] == '\xBF')
        return QChar(0xFEFF) + QString::fromUtf8(bytes + 3, size - 3);
    return QString::fromUtf8(bytes, size);
}

} // namespace kavro::db
