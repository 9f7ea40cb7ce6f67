#pragma once
// One supplier document, one inbound invoice. Every road that writes an invoice's access key
// (CHAVE_ACESSO_NFE: the editor's insert and its edit of the key, the imports, the CT-e batch) holds
// the company's key until its unit of work ends and checks again, under the hold, what the other
// sessions committed meanwhile. The database stands behind it: its unique index refuses a second
// invoice of one company and key that is not cancelled or denied.
#include <QString>
#include <functional>

namespace kavro {
class DatabaseError;
}
namespace kavro::db {
class Database;
}

namespace kavro::inbound {

// The company's key held on `base`, inside its open unit of work and until it ends, against every
// other road that writes it; then `verifica` (the road's own duplicate check) runs again on what the
// others committed. db::TableLockTimeout when the hold could not be had within the wait (on SQLite:
// another session writing anything, or this unit read before another session's commit). An empty
// key holds and checks nothing.
void travaChaveNota(const db::Database& base, double codigoEmpresa, const QString& chave, const std::function<void()>& verifica);

// Whether the database refused a second live invoice of one company and key (its unique index).
bool chaveNotaRepetidaNoBanco(const DatabaseError& erro);

// Runs `grava`, a write of the invoice row; the database's refusal of a second invoice of the key
// becomes kavro::Error naming the document: "Já existe uma nota de entrada desta empresa com a chave
// de acesso " + key + "...". Other failures pass on as they came.
void gravaComChaveUnica(const QString& chave, const std::function<void()>& grava);

} // namespace kavro::inbound
