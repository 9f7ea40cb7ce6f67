#pragma once
// KAVRO_FIS.PKG_INCONSISTENCIA_CONTABIL: the inconsistencies that the online accounting integration
// finds while it posts a document. The integration reports them with `registra`; they are pending for
// the session until `grava_inconsistencia` writes them into KAVRO_FIS.INCONSISTENCIA_CONTABILIZACAO
// (with the session id) and `zera_inconsistencia` forgets them.
#include "platform/db/Database.h"

#include <QDate>
#include <QString>

namespace kavro::dbpackages::PKG_INCONSISTENCIA_CONTABIL {

struct Inconsistencia {
    double codigoEmpresa = 0;
    QDate data;
    QString chave, especie, documento, descricaoErro;
};

void registra(const db::Database& db, const Inconsistencia& i);
int pendentes(const db::Database& db);
// Writes this session's pending inconsistencies.
void grava_inconsistencia(const db::Database& db);
// Forgets this session's pending inconsistencies.
void zera_inconsistencia(const db::Database& db);

} // namespace kavro::dbpackages::PKG_INCONSISTENCIA_CONTABIL
