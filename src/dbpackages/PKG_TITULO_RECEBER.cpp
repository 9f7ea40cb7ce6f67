#include "dbpackages/PKG_TITULO_RECEBER.h"

#include "dbpackages/Comandos.h"

namespace kavro::dbpackages::PKG_TITULO_RECEBER {

double VALOR_ABERTO(const db::Database& db, double sequencialTituloReceber)
{
    auto q = consulta(db,
                      "SELECT A.VALOR_ABERTO FROM KAVRO_FIN.V_TITULO_RECEBER_ABERTO A"
                      " WHERE A.SEQUENCIAL_TITULO_RECEBER = :TITULO",
                      {{"TITULO", sequencialTituloReceber}});
    return q->isEmpty() ? 0.0 : q->field(0).asFloat();
}

double VALOR_ABERTO(const db::Database& db, double sequencialTituloReceber, const QDate&)
{
    return VALOR_ABERTO(db, sequencialTituloReceber);
}

double VALOR_ATUALIZADO(const db::Database& db, double sequencialTituloReceber, const QDate&)
{
    return VALOR_ABERTO(db, sequencialTituloReceber);
}

} // namespace kavro::dbpackages::PKG_TITULO_RECEBER
