#pragma once
// KAVRO_MAT.PKG_NOTA_ENTRADA_OCORR_ITEM: the occurrence items of the divergence console.
#include "platform/db/Database.h"

#include <QString>

namespace kavro::dbpackages::PKG_NOTA_ENTRADA_OCORR_ITEM {

// VERIFICA_OCORRENCIA_PENDENTE(sequencial_nota): "NENHUMA" when no occurrence of the invoice that the
// console resolved (KAVRO_MAT.NOTA_ENTRADA_OCORRENCIA, SITUACAO "R") still has an item that is neither
// approved ("A") nor rejected ("R"); otherwise those occurrences, "Ocorrência <id>" each, in id
// order, joined by ", ". Reads only.
QString VERIFICA_OCORRENCIA_PENDENTE(const db::Database& db, double sequencialNota);

} // namespace kavro::dbpackages::PKG_NOTA_ENTRADA_OCORR_ITEM
