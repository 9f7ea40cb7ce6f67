#pragma once
// Statements of the stored packages: the system's SQL with its values bound by name.
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QString>
#include <QVariant>
#include <initializer_list>
#include <memory>
#include <utility>

namespace kavro::dbpackages {

using Valores = std::initializer_list<std::pair<const char*, QVariant>>;

// Runs a write; answers the rows it touched.
int executa(const db::Database& db, const QString& sql, Valores valores = {});
// Opens a query; its rows are read whole.
std::unique_ptr<db::Query> consulta(const db::Database& db, const QString& sql, Valores valores = {});

} // namespace kavro::dbpackages
