#pragma once
// KAVRO_FIN.PKG_TITULO_RECEBER: rules of receivable titles kept in the database.
#include "platform/db/Database.h"

#include <QDate>

namespace kavro::dbpackages::PKG_TITULO_RECEBER {

// VALOR_ABERTO(sequencial_titulo_receber): what is still open of the receivable: its VALOR while it
// has no DATA_BAIXA, 0 once settled or when it does not exist. Statements read the same rule as the
// column VALOR_ABERTO of the view KAVRO_FIN.V_TITULO_RECEBER_ABERTO. Reads only.
double VALOR_ABERTO(const db::Database& db, double sequencialTituloReceber);
// VALOR_ABERTO(sequencial_titulo_receber, data): the same at a date; the database keeps no rule of
// its own for the date, so this stand-in answers the open value whatever the date. Reads only.
double VALOR_ABERTO(const db::Database& db, double sequencialTituloReceber, const QDate& data);
// VALOR_ATUALIZADO(sequencial_titulo_receber, data_base): the value of the title updated to the
// base date with interest, fine and deductions. The database's updating rule is not part of this
// library; the stand-in answers the open value (VALOR_ABERTO). Reads only.
double VALOR_ATUALIZADO(const db::Database& db, double sequencialTituloReceber, const QDate& dataBase);

} // namespace kavro::dbpackages::PKG_TITULO_RECEBER
