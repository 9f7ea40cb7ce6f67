// Money's rounding rules: the platform's halves-to-even on the binary value, the database's decimal ROUND,
// the text rounding, the two-place cut and the whole cents of the comparisons.
#include "platform/core/Arredondamento.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>

using namespace kavro;

namespace {

// Every rule on the same values: the halves, the values whose binary form lies below the half
// (1.005, 2.675, 0.285, 9.995), negatives, zero and the large values.
TEST(Arredondamento, EveryRuleOnTheEdgeCases)
{
    struct Caso {
        double valor;
        double meioPar, bancoDados, r2, t2;
        std::int64_t centavos;
    };
    const Caso casos[] = {
        // valor            meioPar          bancoDados       R2               T2              emCentavos
        {0.0,               0,               0,               0,               0,              0},
        {-0.0,              0,               0,               0,               0,              0},
        {1.005,             1.00,            1.01,            1.00,            1.00,           100},
        {-1.005,            -1.00,           -1.01,           -1.00,           -1.00,          -100},
        {2.675,             2.67,            2.68,            2.67,            2.67,           268},
        {0.125,             0.12,            0.13,            0.13,            0.12,           13},
        {-0.125,            -0.12,           -0.13,           -0.13,           -0.12,          -13},
        {0.015,             0.01,            0.02,            0.01,            0.01,           2},
        {0.025,             0.03,            0.03,            0.03,            0.02,           3},
        {0.005,             0.01,            0.01,            0.01,            0,              1},
        {-0.005,            -0.01,           -0.01,           -0.01,           0,              -1},
        {-0.004,            0,               0,               0,               0,              0},
        {0.285,             0.28,            0.29,            0.28,            0.28,           28},
        {1.115,             1.11,            1.12,            1.11,            1.11,           112},
        {1.455,             1.46,            1.46,            1.46,            1.45,           146},
        {9.995,             9.99,            10,              9.99,            9.99,           999},
        {-9.995,            -9.99,           -10,             -9.99,           -9.99,          -999},
        {0.014999999999,    0.01,            0.01,            0.01,            0.01,           1},
        {33.3333,           33.33,           33.33,           33.33,           33.33,          3333},
        {-33.3333,          -33.33,          -33.33,          -33.33,          -33.33,         -3333},
        {0.129,             0.13,            0.13,            0.13,            0.12,           13},
        {99.999,            100,             100,             100,             99.99,          10000},
        {1099.999,          1100,            1100,            1100,            1099.99,        110000},
        // T2 reads the formula as written: on a negative the ten-thousandth moves the cut towards zero.
        {-2.5,              -2.5,            -2.5,            -2.5,            -2.49,          -250},
        {1e12 + 0.005,      1e12 + 0.01,     1e12 + 0.01,     1e12 + 0.01,     1e12,           100000000000001},
        {123456789012.345,  123456789012.35, 123456789012.35, 123456789012.35, 123456789012.34, 12345678901235},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(arredondaMeioPar(c.valor, 2), c.meioPar) << c.valor;
        EXPECT_EQ(arredondaBancoDados(c.valor, 2), c.bancoDados) << c.valor;
        EXPECT_EQ(arredondaCentavos(c.valor), c.bancoDados) << c.valor;
        EXPECT_EQ(R2(c.valor), c.r2) << c.valor;
        EXPECT_EQ(T2(c.valor), c.t2) << c.valor;
        EXPECT_EQ(emCentavos(c.valor), c.centavos) << c.valor;
        // No rounding rule answers -0 (the cut may: it keeps the sign of what it cuts).
        EXPECT_FALSE(std::signbit(arredondaMeioPar(c.valor, 2)) && c.meioPar == 0) << c.valor;
        EXPECT_FALSE(std::signbit(arredondaBancoDados(c.valor, 2)) && c.bancoDados == 0) << c.valor;
        EXPECT_FALSE(std::signbit(R2(c.valor)) && c.r2 == 0) << c.valor;
    }
}

// The database's ROUND at four places (rates, the CIAP instalments) and halves to even beside it.
TEST(Arredondamento, FourPlaces)
{
    struct Caso {
        double valor, meioPar, bancoDados;
    };
    const Caso casos[] = {
        {1.00005, 1.0001, 1.0001},  {0.00015, 0.0001, 0.0002},  {-0.00005, -0.0001, -0.0001},
        {33.33333333, 33.3333, 33.3333}, {0.12345, 0.1235, 0.1235}, {1e10 + 0.00005, 1e10, 1e10 + 0.0001},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(arredondaMeioPar(c.valor, 4), c.meioPar) << c.valor;
        EXPECT_EQ(arredondaBancoDados(c.valor, 4), c.bancoDados) << c.valor;
    }
}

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

