#pragma once
// The history of the recipient's manifestation events (kavro_nfe.historico_manifesto): the events the
// tax authority accepted, with the session user and the authority's reply, on "Data_Base".
#include <QString>

namespace kavro::core {

// The database server's clock as an event's date and time, "yyyy-MM-ddTHH:mm:ss" (no time zone).
QString dataHoraEventoServidor();

// Inserts one accepted event (its key filled by the database, the session user, the server's time).
void gravaHistoricoManifesto(const QString& chave, const QString& evento, const QString& retorno);

// Whether the key's confirmation of the operation (event 1) is in the history already.
bool confirmacaoManifestada(const QString& chave);

} // namespace kavro::core
