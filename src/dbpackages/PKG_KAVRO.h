#pragma once
// KAVRO.PKG_KAVRO: the session package. It answers for the connection's session context.
#include "platform/db/Database.h"

namespace kavro::dbpackages::PKG_KAVRO {

// SET_EMPRESA(empresa): makes `empresa` the session's current company. Touches no rows.
void SET_EMPRESA(const db::Database& db, double empresa);
// GET_EMPRESA: the session's current company.
double GET_EMPRESA(const db::Database& db);
// get_NO_INSERT / get_NO_UPDATE / get_NO_DELETE: the session user's bars (1 bars the operation).
double get_NO_INSERT(const db::Database& db);
double get_NO_UPDATE(const db::Database& db);
double get_NO_DELETE(const db::Database& db);

// Sets the session user and reads its id and rights from KAVRO.USUARIO (a user without a row
// has id 0 and no bars).
void SET_USUARIO(const db::Database& db, const QString& userName);

} // namespace kavro::dbpackages::PKG_KAVRO
