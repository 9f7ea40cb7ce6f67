#pragma once
// KAVRO_FIN.PKG_HISTORICO_PLUGBOLETO: the history of the calls to the PlugBoleto slip service.
#include "platform/db/Database.h"

#include <QVariant>

namespace kavro::dbpackages::PKG_HISTORICO_PLUGBOLETO {

// INSERIR_LOG(p_sequencial_titulo_receber, p_json, p_json_retorno, p_resultado, p_mensagem): one row
// of KAVRO_FIN.HISTORICO_PLUGBOLETO with the five values as given (the title's key, the text sent,
// the text received, the result word, the message), the session's user and the server's time. Writes
// in the caller's unit of work; answers nothing.
void INSERIR_LOG(const db::Database& db, const QVariant& sequencialTituloReceber, const QVariant& json,
                 const QVariant& jsonRetorno, const QVariant& resultado, const QVariant& mensagem);

} // namespace kavro::dbpackages::PKG_HISTORICO_PLUGBOLETO
