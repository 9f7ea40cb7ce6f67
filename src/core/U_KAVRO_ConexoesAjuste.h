#pragma once
// Connections to databases other than the library's, each named by a setting of the installation's
// settings file that holds a connection URL of the form the host's --db takes (sqlite:FILE,
// postgresql://user[:password]@host[:port]/db). The settings file keeps the credentials; no message
// shows them. A connection is opened at its first use and kept while its setting stays the same.
#include "platform/db/Database.h"

#include <QString>

namespace kavro::core {

// The master database ("database/master"), which holds the orders the local database does not.
inline constexpr const char* kAjusteBancoMestre = "database/master";
// The fiscal-document service's own database, where its NFS-e rows live ("edoc/nfse_database").
inline constexpr const char* kAjusteBancoNFSe = "edoc/nfse_database";

// The connection of the setting: invalid when the setting is empty. The session takes the user and
// company of `sessao` when it is given. A failed connect raises the database's message, which
// names the setting.
db::Database conexaoDoAjuste(const QString& chaveAjuste, const db::Database& sessao = {});
// Closes every connection opened here (the library's exit; tests).
void fechaConexoesDosAjustes();

} // namespace kavro::core
