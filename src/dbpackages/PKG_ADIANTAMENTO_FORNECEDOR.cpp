/*
 * Adds up the receivables that pay back a title's supplier advances, going from advance to link to
 * receivable to open balance. The two single-title routines share one helper that reads the total
 * and the open part together. The list routine repeats the same joins grouped by title, so a
 * change to the joins or to the null handling must be made in both statements.
 */
#include "dbpackages/PKG_ADIANTAMENTO_FORNECEDOR.h"

#include "dbpackages/Comandos.h"

namespace kavro::dbpackages::PKG_ADIANTAMENTO_FORNECEDOR {

namespace {

// Value and open value of the receivables tied to the title's advances.
std::pair<double, double> receberDoAdiantamento(const db::Database& db, double sequencialTituloPagar)
{
    // The joins are inner ones: an advance without a linked receivable, or a receivable that the
    // open-balance view does not list, adds nothing to either sum. A null amount counts as 0.
    auto q = consulta(db,
                      "SELECT SUM(COALESCE(R.VALOR, 0)) VALOR, SUM(COALESCE(A.VALOR_ABERTO, 0)) ABERTO"
                      "  FROM KAVRO_FIN.ADIANTAMENTO_FORNECEDOR F"
                      "  JOIN KAVRO_FIN.ADIANTAMENTO_RESARCIMENTO AR ON AR.ID_ADIANTAMENTO_FORNECEDOR = F.ID_ADIANTAMENTO_FORNECEDOR"
                      "  JOIN KAVRO_FIN.TITULO_RECEBER R ON R.SEQUENCIAL_TITULO_RECEBER = AR.SEQUENCIAL_TITULO_RECEBER"
                      "  JOIN KAVRO_FIN.V_TITULO_RECEBER_ABERTO A ON A.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER"
                      " WHERE F.SEQUENCIAL_TITULO_PAGAR = :TITULO",
                      {{"TITULO", sequencialTituloPagar}});
    // A sum without grouping gives one row even when nothing matches, so a title without advances
    // does not take this exit; its row holds null sums.
    if (q->isEmpty())
        return {0.0, 0.0};
    return {q->field(0).asFloat(), q->field(1).asFloat()};
}

} // namespace

double VALOR_RESSARCIMENTO(const db::Database& db, double sequencialTituloPagar)
{
    // Receivables of 100 and 50 with 30 and 50 still open give 150 - 80 = 70 reimbursed.
    const auto [valor, aberto] = receberDoAdiantamento(db, sequencialTituloPagar);
    return valor - aberto;
}

double RESSARCIMENTO_ABERTO(const db::Database& db, double sequencialTituloPagar)
{
    return receberDoAdiantamento(db, sequencialTituloPagar).second;
}

// Summing the differences gives the same figure as the single-title routine: (100 - 30) + (50 -
// 50) = 70. Grouping makes no row for a title without receivables, so read the hash with 0 as the
// default.
QHash<qint64, double> VALOR_RESSARCIMENTO(const db::Database& db, const QList<qint64>& titulos)
{
    // What each receivable reimbursed: its value less its open value.
    return somaPorChave(db,
                        QStringLiteral("SELECT F.SEQUENCIAL_TITULO_PAGAR, SUM(COALESCE(R.VALOR, 0) - COALESCE(A.VALOR_ABERTO, 0))"
                                       "  FROM KAVRO_FIN.ADIANTAMENTO_FORNECEDOR F"
                                       "  JOIN KAVRO_FIN.ADIANTAMENTO_RESARCIMENTO AR ON AR.ID_ADIANTAMENTO_FORNECEDOR = F.ID_ADIANTAMENTO_FORNECEDOR"
                                       "  JOIN KAVRO_FIN.TITULO_RECEBER R ON R.SEQUENCIAL_TITULO_RECEBER = AR.SEQUENCIAL_TITULO_RECEBER"
                                       "  JOIN KAVRO_FIN.V_TITULO_RECEBER_ABERTO A ON A.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER"
                                       " WHERE F.SEQUENCIAL_TITULO_PAGAR IN (%1)"
                                       " GROUP BY F.SEQUENCIAL_TITULO_PAGAR"),
                        titulos);
}

} // namespace kavro::dbpackages::PKG_ADIANTAMENTO_FORNECEDOR
