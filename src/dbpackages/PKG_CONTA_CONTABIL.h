#pragma once
// KAVRO_FIS.PKG_CONTA_CONTABIL: the chart of accounts.
#include "platform/db/Database.h"

namespace kavro::dbpackages::PKG_CONTA_CONTABIL {

// POSSUI_FILHOS(codigo_conta_contabil): 1 when an account of KAVRO_FIS.CONTA_CONTABIL has it (its
// ID_CONTA_CONTABIL) as ID_CONTA_CONTABIL_PAI, that is, it is not of the last level; else 0. Reads only.
double POSSUI_FILHOS(const db::Database& db, double codigoContaContabil);

} // namespace kavro::dbpackages::PKG_CONTA_CONTABIL
