// The cost packages' spread to the cent: each share rounded, the rest on the largest.
#include "dbpackages/RateioCentavos.h"

#include <gtest/gtest.h>

namespace kavro::dbpackages {
namespace {

TEST(RateioCentavos, SharesAddUpToTheAmountToTheCent)
{
    struct Caso {
        std::vector<double> pesos;
        double total;
        std::vector<double> esperado;
    };
    for (const Caso& c : {Caso{{1, 2}, 1000, {333.33, 666.67}}, Caso{{1, 1, 1}, 100, {33.34, 33.33, 33.33}}, Caso{{60, 40}, 0.05, {0.03, 0.02}},
                          Caso{{3}, 12.345, {12.35}}, Caso{{1, 1}, -10.01, {-5.0, -5.01}}, Caso{{0, 0}, 10, {}}, Caso{{}, 10, {}}}) {
        EXPECT_EQ(rateiaCentavos(c.pesos, c.total), c.esperado) << c.total;
    }
}

} // namespace
} // namespace kavro::dbpackages
