/*
 * Applies the per-user grants on occurrence kinds and carries a recorded occurrence over to its
 * payable title. The grant rule is written twice, as a count for one kind and as a WHERE fragment
 * for the whole catalogue, so a change to one must be made to the other. Both compare with the
 * same normalised session name.
 */
#include "dbpackages/PKG_OCORRENCIA_PAGAR.h"

#include "dbpackages/Comandos.h"

namespace kavro::dbpackages::PKG_OCORRENCIA_PAGAR {

namespace {
// Needs the catalogue under the alias O and :USUARIO already trimmed and in upper case, since only
// the column side is normalised here. The first branch opens a kind that has no grants at all.
const char* const kPermitidaOcorrencia =
    "(NOT EXISTS (SELECT 1 FROM KAVRO_FIN.OCORRENCIA_PAGAR_USUARIO G WHERE G.ID_OCORRENCIA_PAGAR = O.ID_OCORRENCIA_PAGAR)"
    " OR EXISTS (SELECT 1 FROM KAVRO_FIN.OCORRENCIA_PAGAR_USUARIO G WHERE G.ID_OCORRENCIA_PAGAR = O.ID_OCORRENCIA_PAGAR"
    "            AND UPPER(TRIM(G.USUARIO)) = :USUARIO))";

QString usuarioSessao(const db::Database& db) { return db.session().userName.trimmed().toUpper(); }
} // namespace

double PERMISSAO_USUARIO(const db::Database& db, double idOcorrenciaPagar)
{
    auto q = consulta(db,
                      "SELECT COUNT(*) CONCESSOES, SUM(CASE WHEN UPPER(TRIM(G.USUARIO)) = :USUARIO THEN 1 ELSE 0 END) DO_USUARIO"
                      "  FROM KAVRO_FIN.OCORRENCIA_PAGAR_USUARIO G WHERE G.ID_OCORRENCIA_PAGAR = :ID",
                      {{"ID", idOcorrenciaPagar}, {"USUARIO", usuarioSessao(db)}});
    // The count is tested first because SUM over no rows is null. No grants gives 1; three grants,
    // none of them the user's, gives 0.
    return q->field(0).asFloat() == 0 || q->field(1).asFloat() > 0 ? 1 : 0;
}

QList<double> OCORRENCIAS_PERMITIDAS(const db::Database& db)
{
    auto q = consulta(db,
                      QStringLiteral("SELECT O.ID_OCORRENCIA_PAGAR FROM KAVRO_FIN.OCORRENCIA_PAGAR O WHERE ")
                          + QLatin1String(kPermitidaOcorrencia) + QStringLiteral(" ORDER BY O.ID_OCORRENCIA_PAGAR"),
                      {{"USUARIO", usuarioSessao(db)}});
    QList<double> r;
    for (q->first(); !q->eof(); q->next())
        r << q->field(0).asFloat();
    return r;
}

void ATUALIZA_TITULO(const db::Database& db, double idHistoricoOcorrencia)
{
    auto q = consulta(db,
                      "SELECT H.SEQUENCIAL_TITULO_PAGAR, H.COMPLEMENTO, O.CAMPO_MODIFICACAO"
                      "  FROM KAVRO_FIN.HISTORICO_OCORRENCIA H"
                      "  JOIN KAVRO_FIN.OCORRENCIA_PAGAR O ON O.ID_OCORRENCIA_PAGAR = H.ID_OCORRENCIA_PAGAR"
                      " WHERE H.ID_HISTORICO_OCORRENCIA = :ID AND O.ATUALIZA_TITULO = 1",
                      {{"ID", idHistoricoOcorrencia}});
    // Empty both for a history row that is not stored and for a kind whose ATUALIZA_TITULO is not
    // 1.
    if (q->isEmpty())
        return;
    const QString campo = q->field(2).asString().trimmed();
    const QVariant titulo = q->field(0).value();
    const QString complemento = q->field(1).asString().trimmed();
    // The code is compared exactly after trimming, so a lower-case "u" matches neither branch.
    if (campo == QLatin1String("U"))
        executa(db, "UPDATE KAVRO_FIN.TITULO_PAGAR SET NUMERO_TITULO = :V WHERE SEQUENCIAL_TITULO_PAGAR = :T",
                {{"V", complemento}, {"T", titulo}});
    else if (campo == QLatin1String("R"))
        executa(db, "UPDATE KAVRO_FIN.TITULO_PAGAR SET NUMERO_TITULO_BANCO = :V WHERE SEQUENCIAL_TITULO_PAGAR = :T",
                {{"V", complemento}, {"T", titulo}});
}

} // namespace kavro::dbpackages::PKG_OCORRENCIA_PAGAR
