/*
 * Keeps the company, the user and the three operation bars in the connection's session context, so
 * that the getters answer from memory and only SET_USUARIO queries a table.
 */
#include "dbpackages/PKG_KAVRO.h"

#include "platform/db/Query.h"

namespace kavro::dbpackages::PKG_KAVRO {

void SET_EMPRESA(const db::Database& db, double empresa) { db.session().company = empresa; }

double GET_EMPRESA(const db::Database& db) { return db.session().company; }

double get_NO_INSERT(const db::Database& db) { return db.session().noInsert; }
double get_NO_UPDATE(const db::Database& db) { return db.session().noUpdate; }
double get_NO_DELETE(const db::Database& db) { return db.session().noDelete; }

void SET_USUARIO(const db::Database& db, const QString& userName)
{
    db::SessionContext& s = db.session();
    // Trimmed and in upper case to match UPPER(USERNAME) in the query: " maria " becomes "MARIA".
    s.userName = userName.trimmed().toUpper();
    // Cleared before the look-up, so that a name without a row does not inherit the previous
    // user's id and bars.
    s.userId = 0;
    s.noInsert = s.noUpdate = s.noDelete = 0;
    db::Query q(db);
    q.sql() << "SELECT CODIGO_USUARIO, NO_INSERT, NO_UPDATE, NO_DELETE FROM KAVRO.USUARIO"
            << " WHERE UPPER(USERNAME) = :USERNAME";
    q.paramByName("USERNAME").setAsString(s.userName);
    q.open();
    if (q.isEmpty())
        return;
    s.userId = q.fieldByName("CODIGO_USUARIO").asFloat();
    s.noInsert = q.fieldByName("NO_INSERT").asFloat();
    s.noUpdate = q.fieldByName("NO_UPDATE").asFloat();
    s.noDelete = q.fieldByName("NO_DELETE").asFloat();
}

} // namespace kavro::dbpackages::PKG_KAVRO
