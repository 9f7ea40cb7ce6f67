/*
 * Appends one row to the PlugBoleto call history, letting the database fill in the user and the
 * time.
 */
#include "dbpackages/PKG_HISTORICO_PLUGBOLETO.h"

#include "dbpackages/Comandos.h"
#include "platform/db/Field.h"

namespace kavro::dbpackages::PKG_HISTORICO_PLUGBOLETO {

void INSERIR_LOG(const db::Database& db, const QVariant& sequencialTituloReceber, const QVariant& json,
                 const QVariant& jsonRetorno, const QVariant& resultado, const QVariant& mensagem)
{
    // A Null title key bypasses the numeric conversion so that a call without a title is stored
    // with Null. The other four values are converted to text whatever type their variants hold.
    executa(db,
            "INSERT INTO KAVRO_FIN.HISTORICO_PLUGBOLETO (SEQUENCIAL_TITULO_RECEBER, JSON_ENVIO, JSON_RETORNO, RESULTADO,"
            " MENSAGEM, USUARIO, DATA)"
            " VALUES (:TITULO, :JSON_ENVIO, :JSON_RETORNO, :RESULTADO, :MENSAGEM, USER, SYSDATE)",
            {{"TITULO", sequencialTituloReceber.isNull() ? QVariant() : QVariant(db::convert::toFloat(sequencialTituloReceber))},
             {"JSON_ENVIO", db::convert::toString(json)},
             {"JSON_RETORNO", db::convert::toString(jsonRetorno)},
             {"RESULTADO", db::convert::toString(resultado)},
             {"MENSAGEM", db::convert::toString(mensagem)}});
}

} // namespace kavro::dbpackages::PKG_HISTORICO_PLUGBOLETO
