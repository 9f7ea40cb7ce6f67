#pragma once
// KAVRO_PDV: the stand-alone description routine of the point-of-sale schema. A pure look-up of fixed
// codes: it touches no rows.
#include <QVariant>

namespace kavro::dbpackages::KAVRO_PDV {

// DESCRICAO_SITUACAO(situacao): the caption of a coupon's state letter. The letters it shares with the
// fiscal documents (D, P, A, C, G, I) have their captions (KAVRO_NFE.DESCRICAO_SITUACAO); R and B,
// and any other letter, Null.
QVariant DESCRICAO_SITUACAO(const QVariant& situacao);

} // namespace kavro::dbpackages::KAVRO_PDV
