#pragma once
#include <QString>

namespace kavro::db {

enum class Backend { SQLite, PostgreSQL };

// Types of bound values and of fields.
enum class FieldType { Unknown, String, Integer, Float, Date, DateTime, Boolean, Blob };

QString backendName(Backend b);

} // namespace kavro::db
