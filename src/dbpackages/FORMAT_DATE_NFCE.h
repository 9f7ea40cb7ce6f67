#pragma once
// KAVRO_PDV.FORMAT_DATE_NFCE: a coupon's date-time as the TX2 of a coupon carries it.
#include "platform/db/Database.h"

#include <QVariant>

namespace kavro::dbpackages {

// FORMAT_DATE_NFCE(data, uf): "yyyy-MM-ddTHH:mm:ss" followed by the time-zone offset stored for the
// state (FUSO_HORARIO of KAVRO_MAT.ESTADO, "-03:00"); no offset for a state without one; Null for a
// Null date. The state is the company's, passed by the caller. Touches no rows.
QVariant FORMAT_DATE_NFCE(const db::Database& db, const QVariant& data, const QVariant& uf);

} // namespace kavro::dbpackages
