/*
 * Writes and queries the manifestation history on "Data_Base", and supplies event times from the
 * same server's clock. Each function runs one statement of its own and keeps nothing between
 * calls.
 */
#include "core/U_KAVRO_HistoricoManifesto.h"

#include "platform/db/Query.h"

namespace kavro::core {

QString dataHoraEventoServidor()
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << "SELECT SYSDATE DATA_HORA_EVENTO FROM DUAL";
    q.open();
    // The letter T is not a QDateTime format code, so it comes out literally between date and
    // time.
    return q.fieldByName(QStringLiteral("DATA_HORA_EVENTO")).asDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

void gravaHistoricoManifesto(const QString& chave, const QString& evento, const QString& retorno)
{
    db::Query q(QStringLiteral("Data_Base"));
    // SYSDATE and USER are evaluated by the database, so the client's clock and login name play no
    // part.
    q.sql() << "INSERT INTO kavro_nfe.historico_manifesto (chave_acesso, data_evento, evento, justificativa, usuario,"
            << "  webservice_retorno)"
            << " VALUES (:pv_chave, SYSDATE, :pv_manifesto_tipo, NULL, USER, :vv_webservice_retorno)";
    q.paramByName("pv_chave").setAsString(chave);
    q.paramByName("pv_manifesto_tipo").setAsString(evento);
    q.paramByName("vv_webservice_retorno").setAsString(retorno);
    q.execSql();
}

bool confirmacaoManifestada(const QString& chave)
{
    db::Query historico(QStringLiteral("Data_Base"));
    historico.sql() << "select h.* from kavro_nfe.historico_manifesto h "
                    << " where evento = '1'"
                    << " and chave_acesso = :chave";
    historico.paramByName(QStringLiteral("chave")).setAsString(chave);
    historico.open();
    // One matching row is enough; repeated confirmations of a key give the same answer.
    return !historico.eof();
}

} // namespace kavro::core
