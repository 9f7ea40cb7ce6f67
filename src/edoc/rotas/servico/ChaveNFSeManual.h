#pragma once
// The verification key of a sent NFS-e that the municipality did not return, typed by the user after
// looking it up at the city hall, written straight into the fiscal-document service's own NFS-e table
// ("TspdNFSe" of the database of the setting "edoc/nfse_database"), so that the service's next
// consult reports the invoice as sent.
#include "platform/db/Database.h"

#include <QDate>
#include <QString>

namespace kavro::edoc {

// The protocol text the service keeps: key, "_", the day as "dd/mm/yyyy" and the fixed ending.
QString protocoloChaveNFSe(const QString& chave, const QDate& hoje);

// Marks the rejected NFS-e rows of the number as sent with the key; answers the rows changed (0 when
// no rejected NFS-e of that number exists).
int aplicaChaveNFSe(const db::Database& servico, const QString& chave, const QString& numeroNFSe, const QDate& hoje);

} // namespace kavro::edoc
