// The two rounding rules: the platform's halves-to-even on the binary value, the database's decimal ROUND.
#include "core/Arredondamento.h"
#include "core/U_Utilitarios_Numeros.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace kavro::core;

namespace {

struct CasoArredondamento {
    double valor;
    int casas;
    double esperado;
};

TEST(Arredondamento, HalvesToEvenOnTheBinaryValue)
{
    const CasoArredondamento casos[] = {
        {2.675, 2, 2.67},    // binary value just below 2.675
        {2.5, 0, 2}, {3.5, 0, 4}, {-2.5, 0, -2}, {-3.5, 0, -4},
        {0.125, 2, 0.12},    // exact half: to the even neighbour
        {0.375, 2, 0.38},
        {1.005, 2, 1.0},
        // In double precision x * 100 would land on an exact half; the extended product does not.
        {0.015, 2, 0.01}, {0.025, 2, 0.03}, {0.075, 2, 0.07},
        {1.23456, 4, 1.2346},
        {-0.004, 2, 0},
        {1099.999, 2, 1100},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(arredondaDecimais(static_cast<unsigned char>(c.casas), c.valor), c.esperado)
            << c.valor << " to " << c.casas;
        EXPECT_EQ(RedondaValores(c.valor, static_cast<unsigned char>(c.casas)), c.esperado) << c.valor;
    }
    EXPECT_FALSE(std::signbit(arredondaMeioPar(-0.004, 2)));
}

TEST(Arredondamento, RedondaIsTheDatabasesDecimalRound)
{
    const CasoArredondamento casos[] = {
        {1.005, 2, 1.01}, {2.675, 2, 2.68}, {0.125, 2, 0.13}, {0.015, 2, 0.02},
        {2.5, 0, 3}, {-2.5, 0, -3}, {0.5, 0, 1}, {0.4, 0, 0},
        {9.995, 2, 10}, {-9.995, 2, -10},
        {0.0049, 2, 0}, {0.0051, 2, 0.01},
        {1.23456789, 4, 1.2346}, {5, 2, 5}, {0.1, 20, 0.1},
        {123456789012.345, 2, 123456789012.35},
        {1234.5678, -2, 1200}, {1250, -2, 1300}, {49, -2, 0}, {-1250, -2, -1300},
        {16.5 * 3, 2, 49.5},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Redonda(c.valor, c.casas), c.esperado) << c.valor << " to " << c.casas;
    EXPECT_FALSE(std::signbit(Redonda(-0.004, 2)));
    EXPECT_TRUE(std::isnan(Redonda(std::nan(""), 2)));
}

// The three rules side by side: the unit cost's text rounding, the database's and halves to even.
TEST(Arredondamento, R2RoundsTheExactExpansionAwayFromZero)
{
    struct Caso {
        double valor, r2, redonda, redondaValores;
    };
    const Caso casos[] = {
        {0.125, 0.13, 0.13, 0.12},
        {2.675, 2.67, 2.68, 2.67},
        {1.005, 1.00, 1.01, 1.00},
        {-0.125, -0.13, -0.13, -0.12},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(R2(c.valor), c.r2) << c.valor;
        EXPECT_EQ(Redonda(c.valor, 2), c.redonda) << c.valor;
        EXPECT_EQ(RedondaValores(c.valor, 2), c.redondaValores) << c.valor;
    }
    const double outros[][2] = {{9.995, 9.99}, {0.995, 0.99}, {99.999, 100}, {0.004, 0}, {0.005, 0.01},
                                {778.5, 778.5}, {123456789.125, 123456789.13}, {1e17, 1e17}};
    for (const auto& o : outros)
        EXPECT_EQ(R2(o[0]), o[1]) << o[0];
    EXPECT_FALSE(std::signbit(R2(-0.001)));
    EXPECT_TRUE(std::isnan(R2(std::nan(""))));
}

} // namespace

