#pragma once
// KAVRO.FORMATA_CNPJ: a CNPJ or CPF in its printed form.
#include <QVariant>

namespace kavro::dbpackages {

// FORMATA_CNPJ(numero): 14 digits as "##.###.###/####-##", 11 as "###.###.###-##", anything else
// (Null, punctuation included) as stored. Touches no rows.
QVariant FORMATA_CNPJ(const QVariant& numero);

} // namespace kavro::dbpackages
