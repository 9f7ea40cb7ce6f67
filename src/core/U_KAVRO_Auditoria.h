#pragma once
// The audit log KAVRO.LOG_KAVRO.
#include <QString>

namespace kavro::db {
class Database;
}

namespace kavro::core {

// Set by the browse base forms when one is created; the audit log writes nothing before.
void marcaFormBaseCriado();
bool formBaseCriado();

// Writes one audit row when the configuration asks for it (ativa_log_auditoria = 1), the user is
// not KAVRO and a browse base form exists. Outside a transaction the row is written at once; inside
// a caller's transaction it is held and written when that transaction ends, committed or not, so the
// log neither commits the caller's work nor loses its row. A failure to write the row is reported:
// raised to the caller, or shown when the row was held for the end of a transaction.
void gravaLogAuditoria(const QString& observacao, const QString& acao, const QString& form);

// One audit row now on the connection (the database user and the server's time), whatever the
// configuration says; a failure reaches the caller.
void escreveLinhaLogAuditoria(const db::Database& d, const QString& observacao, const QString& acao, const QString& form);

} // namespace kavro::core
