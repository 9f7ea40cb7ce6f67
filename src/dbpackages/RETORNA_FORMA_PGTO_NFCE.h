#pragma once
// KAVRO_PDV.RETORNA_FORMA_PGTO_NFCE: the payment-form indicator of a coupon (indPag of layout 3.10).
#include "platform/db/Database.h"

#include <QVariant>

namespace kavro::dbpackages {

// RETORNA_FORMA_PGTO_NFCE(id_cupom): the indicator the point of sale recorded on the coupon
// (INDICADOR_FORMA_PAGAMENTO of KAVRO_PDV.CUPOM), as it stands; Null when the coupon or its indicator
// is missing. It derives nothing from the receipts. Touches no rows.
QVariant RETORNA_FORMA_PGTO_NFCE(const db::Database& db, const QVariant& id_cupom);

} // namespace kavro::dbpackages
