/*
 * Hands the arguments, in the order received, to the call recorder of PKG_NOTA_FISCAL under the
 * name GERAR_ITEM_NFE.
 */
#include "dbpackages/PKG_ITEM_NOTA.h"

#include "dbpackages/PKG_NOTA_FISCAL.h"

namespace kavro::dbpackages::PKG_ITEM_NOTA {

void GERAR_ITEM_NFE(const db::Database& db, const QVariant& idItem, const QVariant& origem, const QVariant& regerar)
{
    PKG_NOTA_FISCAL::registraChamadaGeracao(db, QStringLiteral("GERAR_ITEM_NFE"), {idItem, origem, regerar});
}

} // namespace kavro::dbpackages::PKG_ITEM_NOTA
