#pragma once
// KAVRO_FIN.PKG_OCORRENCIA_PAGAR: the occurrences recorded against payable titles.
#include "platform/db/Database.h"

#include <QList>
#include <QString>

namespace kavro::dbpackages::PKG_OCORRENCIA_PAGAR {

// PERMISSAO_USUARIO(id_ocorrencia_pagar): 1 when the occurrence kind has no row in
// KAVRO_FIN.OCORRENCIA_PAGAR_USUARIO or one of its rows names the session user (names compared
// trimmed, in upper case); else 0. Reads only.
double PERMISSAO_USUARIO(const db::Database& db, double idOcorrenciaPagar);
// The kinds of the catalogue PERMISSAO_USUARIO allows, by key. Reads only.
QList<double> OCORRENCIAS_PERMITIDAS(const db::Database& db);

// ATUALIZA_TITULO(id_historico_ocorrencia): what recording the history row does to its title, run
// after the row is written in the same unit of work. A kind with ATUALIZA_TITULO 1 writes the row's
// trimmed COMPLEMENTO into NUMERO_TITULO for CAMPO_MODIFICACAO "U" and into NUMERO_TITULO_BANCO for
// "R"; any other kind, or a row not stored, changes nothing. Deleting a history row changes nothing
// back. Does not commit.
void ATUALIZA_TITULO(const db::Database& db, double idHistoricoOcorrencia);

} // namespace kavro::dbpackages::PKG_OCORRENCIA_PAGAR
