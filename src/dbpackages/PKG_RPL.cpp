/*
 * Holds the replication mode as one entry in the session's package variables; a missing entry
 * means off. It is a flag and not a counter, so one disable ends the mode however many enables
 * came before.
 */
#include "dbpackages/PKG_RPL.h"

namespace kavro::dbpackages::PKG_RPL {
namespace {
const QString kModo = QStringLiteral("KAVRO.PKG_RPL.REPLICATION_MODE");
}

void ENABLE_REPLICATION_MODE(const db::Database& db) { db.session().packageVariables.insert(kModo, true); }

void DISABLE_REPLICATION_MODE(const db::Database& db) { db.session().packageVariables.remove(kModo); }

bool emModoReplicacao(const db::Database& db) { return db.session().packageVariables.value(kModo, false).toBool(); }

ModoReplicacao::ModoReplicacao(const db::Database& db) : db_(db) { ENABLE_REPLICATION_MODE(db_); }

ModoReplicacao::~ModoReplicacao() { DISABLE_REPLICATION_MODE(db_); }

} // namespace kavro::dbpackages::PKG_RPL
