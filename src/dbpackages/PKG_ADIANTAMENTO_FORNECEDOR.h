#pragma once
// kavro_fin.pkg_adiantamento_fornecedor: amounts of a supplier's advance kept in the database.
#include "platform/db/Database.h"

#include <QHash>
#include <QList>

namespace kavro::dbpackages::PKG_ADIANTAMENTO_FORNECEDOR {

// VALOR_RESSARCIMENTO(sequencial_titulo_pagar): what the receivables tied to the title's advances
// (KAVRO_FIN.ADIANTAMENTO_FORNECEDOR of the title, KAVRO_FIN.ADIANTAMENTO_RESARCIMENTO) have already
// reimbursed: each receivable's VALOR less its open value (PKG_TITULO_RECEBER.VALOR_ABERTO), summed;
// 0 for a title with no advance or no receivable. Reads only.
double VALOR_RESSARCIMENTO(const db::Database& db, double sequencialTituloPagar);

// The open value of those receivables (PKG_TITULO_RECEBER.VALOR_ABERTO summed); 0 when none.
double RESSARCIMENTO_ABERTO(const db::Database& db, double sequencialTituloPagar);

} // namespace kavro::dbpackages::PKG_ADIANTAMENTO_FORNECEDOR

namespace kavro::dbpackages::PKG_ADIANTAMENTO_FORNECEDOR {

// VALOR_RESSARCIMENTO of many titles at once, as a list reads them for its whole result: by title
// key, only the titles whose advances have receivables (the others answer 0). Reads a thousand keys
// a statement.
QHash<qint64, double> VALOR_RESSARCIMENTO(const db::Database& db, const QList<qint64>& titulos);

} // namespace kavro::dbpackages::PKG_ADIANTAMENTO_FORNECEDOR
