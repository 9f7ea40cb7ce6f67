#pragma once
// The spread of an amount over weights to the cent, which the packages that distribute costs share:
// each share is amount x weight / the weights' sum rounded to the cent, and the cents left over go
// to the largest share, so the shares add up to the amount to the cent.
#include <vector>

namespace kavro::dbpackages {

// One share a weight, in the weights' order; no shares when the weights add up to 0 or less.
std::vector<double> rateiaCentavos(const std::vector<double>& pesos, double total);

} // namespace kavro::dbpackages
