#pragma once
// kavro_ven.pkg_produto_origem_combustivel: fuel data of sales products.
#include "platform/db/Database.h"

#include <QVariant>

namespace kavro::dbpackages::PKG_PRODUTO_ORIGEM_COMBUSTIVEL {

// produto_tributacao_monofasica(sequencial_produto, tipo): for the kind "P" (the product itself), 1 when
// the product's ANP code (KAVRO_VEN.PRODUTO.CODIGO_PRODUTO_ANP) has a single-phase rate in
// KAVRO_FIS.COMBUSTIVEIS_TRIB_MONOFASIC, else 0. Any other kind, or a product without row: 0.
// Reads only.
QVariant produto_tributacao_monofasica(const db::Database& db, double sequencialProduto, const QString& tipo);

} // namespace kavro::dbpackages::PKG_PRODUTO_ORIGEM_COMBUSTIVEL
