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
// VALOR_RECEBIDO_TODOS(sequencial_titulo_receber): what the title's settlements received: its VALOR
// less what is still open (VALOR_ABERTO); 0 when the title does not exist. Reads only.
double VALOR_RECEBIDO_TODOS(const db::Database& db, double sequencialTituloReceber);
double VALOR_ATUALIZADO(const db::Database& db, double sequencialTituloReceber, const QDate& dataBase);
// GERANOSSONUMERO(p_sequencial_titulo_receber): draws the title's nosso número. A title that already
// has one (NUMERO_TITULO_BANCO not blank and not ".") keeps it: a slip printed with it stays valid.
// Otherwise the last number used advances by one and is written, plain digits, as the title's
// NUMERO_TITULO_BANCO. The counter is the one the slip-number range check watches: of the
// correspondent bank and account when the title's account has a correspondent, else of the title's
// bank and account (its own, else the bank's default); KAVRO_FIN.BANCO.NUMERO_BOLETO for numbering
// kind "B" (also when null), KAVRO_FIN.CONTA_CORRENTE.NUMERO_BOLETO for "C". Writes the counter and
// the title in the caller's unit of work; raises when the title, its bank or its account is missing.
void GERANOSSONUMERO(const db::Database& db, double sequencialTituloReceber);

} // namespace kavro::dbpackages::PKG_TITULO_RECEBER
