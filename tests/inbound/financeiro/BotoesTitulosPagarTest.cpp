/*
 * Table-driven tests of the three functions that decide whether the add, modify and delete buttons
 * of the titles are enabled. They work on plain values, without database or form: each row gives
 * the current buttons and the invoice's conditions, and the returned BotoesTitulos is compared
 * with the expected one. Several rules hand back the current buttons unchanged, so the starting
 * value matters as much as the result.
 */
#include "inbound/financeiro/AlteracaoTitulosPagar.h"

#include <gtest/gtest.h>

namespace kavro::inbound {

// Stands in the namespace of BotoesTitulos, outside the unnamed one, so that gtest finds it by
// argument-dependent lookup. {true, false, true} prints as "A-E".
void PrintTo(const BotoesTitulos& b, std::ostream* os)
{
    *os << (b.adiciona ? "A" : "-") << (b.modifica ? "M" : "-") << (b.exclui ? "E" : "-");
}

namespace {

const BotoesTitulos kTodos{true, true, true};
const BotoesTitulos kNenhum{false, false, false};

TEST(BotoesTitulosPagar, AfterEachScroll)
{
    struct Caso {
        const char* nome;
        BotoesTitulos atual;
        QString situacao;
        bool temTitulos;
        int credito;
        bool retido;
        BotoesTitulos esperado;
    };
    // Add is carried over from the current buttons, as the first row shows: it stays false while
    // modify and delete turn on. With "F" all three are carried over, even with the credit and
    // withheld tax set.
    const Caso casos[] = {
        {"open with titles", kNenhum, "A", true, 0, false, {false, true, true}},
        {"a withheld-tax title cannot be deleted", kTodos, "A", true, 0, true, {true, true, false}},
        {"the ICMS credit locks modify and delete", kTodos, "A", true, 1, false, {true, false, false}},
        {"no titles", kTodos, "D", false, 0, false, {true, false, false}},
        {"a closed invoice keeps them", kTodos, "F", false, 1, true, kTodos},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(botoesAposRolagem(c.atual, c.situacao, c.temTitulos, c.credito, c.retido), c.esperado) << c.nome;
}

TEST(BotoesTitulosPagar, ControlaBotoesTitulosPagar)
{
    struct Caso {
        const char* nome;
        int obrigatorio, contrato;
        bool temTitulos;
        int credito;
        BotoesTitulos esperado;
    };
    // Value 2 in obrigatorio turns everything off whatever the contract. Otherwise a contract
    // expense leaves at most modify, and only with titles and without the credit.
    const Caso casos[] = {
        {"titles not allowed for the category", 2, 1, true, 0, kNenhum},
        {"titles not allowed, no contract", 2, 0, false, 0, kNenhum},
        {"a contract expense with titles", 0, 1, true, 0, {false, true, false}},
        {"a contract expense with titles and the ICMS credit", 1, 1, true, 1, kNenhum},
        {"a contract expense without titles", 0, 1, false, 0, kNenhum},
        {"any other category keeps them", 1, 0, true, 1, kTodos},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(controlaBotoesTitulosPagar(kTodos, c.obrigatorio, c.contrato, c.temTitulos, c.credito), c.esperado) << c.nome;
}

TEST(BotoesTitulosPagar, TheTitlesGateOfTheCostDistribution)
{
    const QDate entrada(2026, 12, 1);
    struct Caso {
        const char* nome;
        QDate inicio;
        double aDistribuir;
        QString situacao;
        int obrigatorio, credito;
        BotoesTitulos esperado;
    };
    // Neither all nor none, so buttons passed through untouched cannot be mistaken for a computed
    // result.
    const BotoesTitulos meio{true, false, true};
    // The gate applies when inicio is not after entrada; the row with both on 2026-12-01 is the
    // boundary. One day later, or with a null date, the buttons pass through. Inside the period a
    // remainder of 0.01 is enough to close all three.
    const Caso casos[] = {
        {"something left to distribute", {2026, 1, 1}, 0.01, "A", 0, 0, kNenhum},
        {"all distributed", {2026, 1, 1}, 0, "A", 0, 0, kTodos},
        {"all distributed, the ICMS credit", {2026, 12, 1}, 0, "A", 0, 1, kNenhum},
        {"all distributed, closed", {2026, 1, 1}, 0, "F", 0, 0, {false, true, false}},
        {"all distributed, titles not allowed", {2026, 1, 1}, 0, "A", 2, 0, {false, true, false}},
        {"before the cost system's period", {2026, 12, 2}, 5, "A", 0, 0, meio},
        {"no cost system", {}, 5, "A", 0, 0, meio},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(portaoTitulosCusto(meio, c.inicio, entrada, c.aDistribuir, c.situacao, c.obrigatorio, c.credito), c.esperado) << c.nome;
}

} // namespace
} // namespace kavro::inbound
