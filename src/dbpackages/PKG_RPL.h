#pragma once
// KAVRO.PKG_RPL: the replication mode of the connection's session. While it is on, the session's
// writes are those of the replication (the database's own copy work) and not a user's edits; the
// flag belongs to the session only and touches no rows.
#include "platform/db/Database.h"

namespace kavro::dbpackages::PKG_RPL {

// ENABLE_REPLICATION_MODE: turns the session's replication mode on. Touches no rows.
void ENABLE_REPLICATION_MODE(const db::Database& db);
// DISABLE_REPLICATION_MODE: turns it off; harmless when it is not on. Touches no rows.
void DISABLE_REPLICATION_MODE(const db::Database& db);
// Whether the session is in replication mode.
bool emModoReplicacao(const db::Database& db);

// The scoped form: on while the object lives, off again when it goes, also when the work in between
// raises (the error passes on). In a block, the dispatch does the same for
// "ENABLE_REPLICATION_MODE; …; DISABLE_REPLICATION_MODE;".
class ModoReplicacao {
public:
    explicit ModoReplicacao(const db::Database& db);
    ~ModoReplicacao();
    ModoReplicacao(const ModoReplicacao&) = delete;
    ModoReplicacao& operator=(const ModoReplicacao&) = delete;

private:
    db::Database db_;
};

} // namespace kavro::dbpackages::PKG_RPL
