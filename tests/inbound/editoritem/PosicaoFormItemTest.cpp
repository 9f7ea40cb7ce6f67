// Where the item editor stands: its height by the lower tabs, and its corner kept on the screen's
// available area, a form taller or wider than the screen included (its tool bar stays reachable).
#include "inbound/itens/PosicaoFormItem.h"

#include <gtest/gtest.h>

using namespace kavro::inbound;

TEST(PosicaoFormItem, HeightByTheLowerTabs)
{
    EXPECT_EQ(alturaFormItem(true), 742);
    EXPECT_EQ(alturaFormItem(false), 515);
}

TEST(PosicaoFormItem, KeepsTheFormOnTheScreen)
{
    const struct {
        const char* caso;
        QRect tela, form;
        int margem;
        QPoint esperado;
    } casos[] = {
        {"inside", {0, 0, 1366, 768}, {100, 50, 1000, 515}, 30, {100, 50}},
        {"negative corner", {0, 0, 1366, 768}, {-20, -5, 1000, 515}, 30, {0, 0}},
        {"past the right edge", {0, 0, 1366, 768}, {600, 50, 1000, 515}, 30, {366, 50}},
        {"bottom with the margin", {0, 0, 1366, 768}, {100, 240, 1000, 515}, 30, {100, 223}},
        {"bottom without the margin (move)", {0, 0, 1366, 768}, {100, 260, 1000, 515}, 0, {100, 253}},
        {"taller than the screen: top stays on it", {0, 0, 1366, 728}, {100, 10, 1000, 742}, 30, {100, 0}},
        {"wider than the screen: left stays on it", {0, 0, 800, 600}, {50, 0, 1000, 515}, 30, {0, 0}},
        {"a screen not at the origin", {1366, 0, 1366, 768}, {1300, 600, 1000, 515}, 30, {1366, 223}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(AjustaForm(c.tela, c.form, c.margem), c.esperado);
    }
}
