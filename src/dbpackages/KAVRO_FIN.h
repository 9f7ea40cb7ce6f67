#pragma once
// KAVRO_FIN: routines of the finance schema outside its packages.
#include "platform/db/Database.h"

#include <QString>
#include <QVariant>

namespace kavro::dbpackages::KAVRO_FIN {

// COMPLEMENTO_TITULO(P_SEQUENCIAL_NOTA_ENTRADA, P_COMPLEMENTO_TITULO, p_numero_complemento,
// out P_COMPLEMENTO_TITULO_NUMERO): the number of a new payable title of the inbound invoice. The
// base is p_numero_complemento when it is given, else the invoice's number (NOTA_ENTRADA); with
// P_COMPLEMENTO_TITULO = 1 the company numbers the instalments: base + "/" + (the invoice's own
// titles, ORIGEM "M", already stored + 1). An invoice that does not exist gives an empty base.
// Reads only.
QString COMPLEMENTO_TITULO(const db::Database& db, double sequencialNota, const QVariant& complementoTitulo,
                           const QVariant& numeroComplemento);

// PARCELA(sequencial_titulo_receber): the instalment of a receivable title as the slips print it.
// How the database numbers a title's instalments is not part of this library: the stand-in
// answers "001" for every title. Touches no rows.
QString PARCELA(double sequencialTituloReceber);

} // namespace kavro::dbpackages::KAVRO_FIN
