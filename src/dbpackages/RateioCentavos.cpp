/*
 * Works in whole cents, so the leftover is an exact integer difference.
 */
#include "dbpackages/RateioCentavos.h"

#include "platform/core/Arredondamento.h"

#include <cmath>
#include <cstdlib>

namespace kavro::dbpackages {

std::vector<double> rateiaCentavos(const std::vector<double>& pesos, double total)
{
    double soma = 0;
    for (double p : pesos)
        soma += p;
    if (pesos.empty() || soma <= 0)
        return {};
    const long long centavos = emCentavos(total);
    std::vector<long long> partes(pesos.size());
    long long distribuido = 0;
    size_t maior = 0;
    for (size_t i = 0; i < pesos.size(); ++i) {
        partes[i] = std::llround(double(centavos) * pesos[i] / soma);
        distribuido += partes[i];
        if (std::llabs(partes[i]) > std::llabs(partes[maior]))
            maior = i;
    }
    // Weights 1, 1, 1 and total 100.00 give 3333 cents each, 9999 together; the missing cent makes
    // the first share 33.34, as a tie keeps the earlier index.
    partes[maior] += centavos - distribuido;
    std::vector<double> r;
    r.reserve(partes.size());
    for (long long c : partes)
        r.push_back(double(c) / 100.0);
    return r;
}

} // namespace kavro::dbpackages
