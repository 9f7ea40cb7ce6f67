/*
 * Composes a protocol text from a typed key and the day, and stores it with a single UPDATE on the
 * service's NFS-e table, run on the database the caller passes.
 */
#include "edoc/rotas/servico/ChaveNFSeManual.h"

#include "platform/db/Query.h"

namespace kavro::edoc {

QString protocoloChaveNFSe(const QString& chave, const QDate& hoje)
{
    // Capital MM is the month in a Qt date format; lower-case mm would not give it.
    return chave + "_" + hoje.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 00:00:00_1_2705101");
}

int aplicaChaveNFSe(const db::Database& servico, const QString& chave, const QString& numeroNFSe, const QDate& hoje)
{
    db::Query q(servico);
    // The condition on 'REJEITADA' leaves rows in other states alone. It also makes a repeated
    // call change 0 rows, as the first one left them 'ENVIADA', unless they are rejected again in
    // between.
    q.sql() << QStringLiteral("UPDATE \"TspdNFSe\""
                              "   SET nprotocolo = :NPROTOCOLO, dtautorizacao = :DTAUTORIZACAO, nnota = :NNOTA,"
                              "       codverificacao = :CODVERIFICACAO, situacao = 'ENVIADA'"
                              " WHERE nrps = :NRPS AND situacao = 'REJEITADA'");
    q.paramByName(QStringLiteral("NPROTOCOLO")).setAsString(protocoloChaveNFSe(chave, hoje));
    q.paramByName(QStringLiteral("DTAUTORIZACAO")).setAsDate(hoje);
    q.paramByName(QStringLiteral("NNOTA")).setAsString(numeroNFSe);
    q.paramByName(QStringLiteral("CODVERIFICACAO")).setAsString(QString());
    // The same number finds the row by its nrps and is written to it as nnota.
    q.paramByName(QStringLiteral("NRPS")).setAsString(numeroNFSe);
    return q.execSql();
}

} // namespace kavro::edoc
