#pragma once
// KAVRO_PDV.FORMAT_VALOR_NFCE: a coupon's value as the TX2 of a coupon carries it.
#include <QString>
#include <QVariant>

namespace kavro::dbpackages {

// FORMAT_VALOR_NFCE(valor, casas): the value rounded to that many decimals (decimal rounding, halves
// away from zero) with "." as the decimal point and no thousands separator ("1234.50", "-0.10",
// "3"); a Null value gives Null, a negative count of decimals counts as 0. Touches no rows.
QVariant FORMAT_VALOR_NFCE(const QVariant& valor, int casas);
QString formatValorNfce(double valor, int casas);

} // namespace kavro::dbpackages
