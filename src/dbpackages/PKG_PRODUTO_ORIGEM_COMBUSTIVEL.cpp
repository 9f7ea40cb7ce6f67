/*
 * Tells whether a product's ANP code appears among the fuels with single-phase taxation.
 */
#include "dbpackages/PKG_PRODUTO_ORIGEM_COMBUSTIVEL.h"

#include "platform/db/Query.h"

namespace kavro::dbpackages::PKG_PRODUTO_ORIGEM_COMBUSTIVEL {

QVariant produto_tributacao_monofasica(const db::Database& db, double sequencialProduto, const QString& tipo)
{
    // Any other kind is answered before a query is run; " p " still counts as "P".
    if (tipo.trimmed().toUpper() != QLatin1String("P"))
        return 0;
    db::Query q(db);
    // EXISTS keeps a code with several rates from multiplying the row, and a null ANP code matches
    // no rate.
    q.sql() << "select 1 monofasico"
            << "  from kavro_ven.produto p"
            << " where p.sequencial_produto = :sequencial_produto"
            << "   and exists (select 1 from kavro_fis.combustiveis_trib_monofasic c"
            << "                where c.codigo_produto_anp = p.codigo_produto_anp)";
    q.paramByName("sequencial_produto").setAsFloat(sequencialProduto);
    q.open();
    return q.isEmpty() ? 0 : 1;
}

} // namespace kavro::dbpackages::PKG_PRODUTO_ORIGEM_COMBUSTIVEL
