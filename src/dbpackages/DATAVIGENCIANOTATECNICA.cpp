/*
 * Looks up the effective date of a technical note version with one query that ranks the company's
 * row before the general one.
 */
#include "dbpackages/DATAVIGENCIANOTATECNICA.h"

#include "dbpackages/Comandos.h"
#include "platform/db/Field.h"

namespace kavro::dbpackages {

QVariant DATAVIGENCIANOTATECNICA(const db::Database& db, const QVariant& codigoTecnico, const QVariant& empresa,
                                 const QVariant& modelo, const QVariant& versao, const QVariant& ambiente)
{
    // The CASE gives the company's own row 0 and the general row 1, so the first row is the answer
    // when both exist. The environment is cut to its first letter in upper case: "producao" is
    // looked up as "P".
    auto q = consulta(db,
                      QStringLiteral("SELECT DATA_VIGENCIA FROM KAVRO_PDV.NOTA_TECNICA"
                                     " WHERE CODIGO_TECNICO = :CODIGO AND VERSAO = :VERSAO AND MODELO_DOCUMENTO = :MODELO"
                                     " AND AMBIENTE = :AMBIENTE AND (CODIGO_EMPRESA = :EMPRESA OR CODIGO_EMPRESA IS NULL)"
                                     " ORDER BY CASE WHEN CODIGO_EMPRESA IS NULL THEN 1 ELSE 0 END"),
                      {{"CODIGO", codigoTecnico.toString()},
                       {"VERSAO", db::convert::toFloat(versao)},
                       {"MODELO", modelo.toString()},
                       {"AMBIENTE", ambiente.toString().left(1).toUpper()},
                       {"EMPRESA", empresa}});
    return q->isEmpty() ? QVariant() : q->field(0).value();
}

} // namespace kavro::dbpackages
