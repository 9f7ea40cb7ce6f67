/*
 * Checks, without a database, how valoresParcelasFrete() splits an amount by the percentages of a
 * freight rule, both value by value and as a sum.
 */
#include "inbound/financeiro/ParcelasFrete.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace kavro::inbound {
namespace {

struct CasoParcelas {
    const char* nome;
    std::vector<double> percentuais;
    double restante;
    double retido;
    std::vector<double> valores;
};

TEST(ParcelasFrete, SharesOfTheRuleAddUpToTheRemainingLessTheWithheld)
{
    // Halves of 100.25 are 50.125, rounded to the even cent 50.12, and the last takes 50.13. A
    // withheld 10.004 counts as 10.00, so 250.40 leaves 240.40.
    const CasoParcelas casos[] = {
        {"thirds of a thousand", {30, 30, 40}, 1000.00, 0, {300.00, 300.00, 400.00}},
        {"the last takes the rest", {33.33, 33.33, 33.33}, 100.00, 0, {33.33, 33.33, 33.34}},
        {"a cent more", {33.33, 33.33, 33.34}, 1000.01, 0, {333.30, 333.30, 1000.01 - 666.60}},
        {"halves to even", {50, 50}, 100.25, 0, {50.12, 50.13}},
        {"withheld parted like the shares", {30, 30, 40}, 1000.00, 15.00, {295.50, 295.50, 394.00}},
        {"one instalment takes all", {100}, 250.40, 10.004, {240.40}},
    };
    for (const CasoParcelas& c : casos) {
        std::vector<RegraParcela> regra;
        for (size_t i = 0; i < c.percentuais.size(); ++i)
            regra.push_back({int(i + 1), c.percentuais[i], 30});
        const auto v = valoresParcelasFrete(regra, int(regra.size()), c.restante, c.retido);
        ASSERT_EQ(v.size(), c.valores.size()) << c.nome;
        double soma = 0;
        for (size_t i = 0; i < v.size(); ++i) {
            EXPECT_EQ(QString::number(v[i].valor, 'f', 2), QString::number(c.valores[i], 'f', 2)) << c.nome << " #" << i + 1;
            soma += v[i].valor;
        }
        // Compares whole cents, so the small errors of adding doubles do not matter.
        EXPECT_EQ(std::llround(soma * 100), std::llround((c.restante - std::round(c.retido * 100) / 100) * 100)) << c.nome;
    }
}

TEST(ParcelasFrete, TheLastOfACentCaseReadsBackAsItsDouble)
{
    const auto v = valoresParcelasFrete({{1, 33.33, 0}, {2, 33.33, 0}, {3, 33.34, 0}}, 3, 1000.01, 0);
    // Neighbouring doubles lie about 5.7e-14 apart here, so this literal is at most one step from
    // 333.41, within the four that EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(v[2].valor, 333.40999999999997);
}

} // namespace
} // namespace kavro::inbound
