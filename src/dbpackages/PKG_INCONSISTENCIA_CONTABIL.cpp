/*
 * Collects accounting inconsistencies in memory for each session and writes them to the database
 * on request. Writing does not empty the list: a second grava_inconsistencia without a
 * zera_inconsistencia between them inserts the same entries again.
 */
#include "dbpackages/PKG_INCONSISTENCIA_CONTABIL.h"

#include "platform/db/Query.h"

#include <QHash>
#include <vector>

namespace kavro::dbpackages::PKG_INCONSISTENCIA_CONTABIL {
namespace {
// Package state is per session, as a package's variables are.
QHash<QString, std::vector<Inconsistencia>>& pendentesPorSessao()
{
    // Static, so the lists outlive each call and are shared by the functions below, keyed by
    // session id.
    static QHash<QString, std::vector<Inconsistencia>> p;
    return p;
}
} // namespace

void registra(const db::Database& db, const Inconsistencia& i) { pendentesPorSessao()[db.session().sessionId].push_back(i); }

// value() answers an empty list for an unknown session without adding an entry to the map, which
// the [] used in registra would do.
int pendentes(const db::Database& db) { return int(pendentesPorSessao().value(db.session().sessionId).size()); }

void grava_inconsistencia(const db::Database& db)
{
    for (const Inconsistencia& i : pendentesPorSessao().value(db.session().sessionId)) {
        db::Query q(db);
        q.sql() << "INSERT INTO KAVRO_FIS.INCONSISTENCIA_CONTABILIZACAO"
                << " (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO, SESSION_ID)"
                << " VALUES (:CODIGO_EMPRESA, :DATA, :CHAVE, :ESPECIE, :DOCUMENTO, :DESCRICAO_ERRO, :SESSION_ID)";
        q.paramByName("CODIGO_EMPRESA").setAsFloat(i.codigoEmpresa);
        q.paramByName("DATA").setAsDate(i.data);
        q.paramByName("CHAVE").setAsString(i.chave);
        q.paramByName("ESPECIE").setAsString(i.especie);
        q.paramByName("DOCUMENTO").setAsString(i.documento);
        q.paramByName("DESCRICAO_ERRO").setAsString(i.descricaoErro);
        q.paramByName("SESSION_ID").setAsString(db.session().sessionId);
        q.execSql();
    }
}

void zera_inconsistencia(const db::Database& db) { pendentesPorSessao().remove(db.session().sessionId); }

} // namespace kavro::dbpackages::PKG_INCONSISTENCIA_CONTABIL
