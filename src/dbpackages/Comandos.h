#pragma once
// Statements of the stored packages: the system's SQL with its values bound by name.
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <memory>
#include <utility>

namespace kavro::dbpackages {

using Valores = std::initializer_list<std::pair<const char*, QVariant>>;

// Runs a write; answers the rows it touched.
int executa(const db::Database& db, const QString& sql, Valores valores = {});
// Binds a number parameter, Null when the value is Null (the parameter keeps the number type).
void vinculaNumeroOuNulo(db::Query& q, const QString& nome, const QVariant& valor);
// Opens a query; its rows are read whole.
std::unique_ptr<db::Query> consulta(const db::Database& db, const QString& sql, Valores valores = {});

// A sum by key over many keys: `sql` answers rows of (key, amount) and holds "%1" where the keys go,
// a thousand a statement (numbers of our own, spliced as a list of literals). Keys without a row
// are left out; rows of one key are added up.
QHash<qint64, double> somaPorChave(const db::Database& db, const QString& sql, const QList<qint64>& chaves);

} // namespace kavro::dbpackages
