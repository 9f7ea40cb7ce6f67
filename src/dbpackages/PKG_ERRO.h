#pragma once
// kavro.pkg_erro: user texts for database error messages, from KAVRO.MENSAGEM_ERRO (a CHAVE found in
// the raw message, the longest one winning).
#include "platform/db/Database.h"

#include <QVariant>

namespace kavro::dbpackages::PKG_ERRO {

// MENSAGEM_PKG(mensagem): the user text of a known error; Null when none is known.
QVariant MENSAGEM_PKG(const db::Database& db, const QString& mensagem);

// mensagem_erro(mensagem): the user text of a known error; otherwise the server's own message
// without its code prefixes. Null only for an empty message.
QVariant mensagem_erro(const db::Database& db, const QString& mensagem);

} // namespace kavro::dbpackages::PKG_ERRO
