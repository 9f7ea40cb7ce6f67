// The field formats of the layouts.
#include "printing/FormatosCampo.h"
#include "printing/LayoutsTitulosPagar.h"
#include "printing/QuadroNotaEntrada.h"

#include <gtest/gtest.h>

using namespace kavro::printing;

// Checks formata row by row, and a failing row is named by its format number and input value.
TEST(FormatosCampo, EachFormatWritesItsValuesAsTheLayoutsPrintThem)
{
    struct Case {
        Formato formato;
        QVariant valor;
        // Only the T rows give a width, the number of characters kept; the others pass 0.
        int largura;
        QString esperado;
    };
    // D picks its mask by length: 11 digits give the CPF form and 14 the CNPJ form. Incomplete
    // values keep the mask's signs, as in "123.4.-". Q pads the whole part to three digits and
    // rounds to at most three decimals, so 1234.5678 gives "1234,568". M10 fills up to ten
    // characters on the left but never cuts: "1.234.567,50" keeps its twelve.
    const std::vector<Case> cases = {
        {Formato::D, "11222333000181", 0, "11.222.333/0001-81"},
        {Formato::D, "12345678909", 0, "123.456.789-09"},
        {Formato::D, "123456789012", 0, "12.345.678/9012-"},
        {Formato::D, "1234567890123", 0, "12.345.678/9012-3"},
        {Formato::D, "", 0, ""},
        {Formato::D, QVariant(), 0, ""},
        {Formato::D, "1234", 0, "123.4.-"},
        {Formato::Q, 5.0, 0, "005"},
        {Formato::Q, 12.5, 0, "012,5"},
        {Formato::Q, 1234.5678, 0, "1234,568"},
        {Formato::Q, 0.25, 0, "000,25"},
        {Formato::R, 12.0, 0, "12,0"},
        {Formato::R, 7.5, 0, "7,5"},
        {Formato::R, 0.5, 0, "0,5"},
        {Formato::M, 1234.5, 0, "1.234,50"},
        {Formato::M, 0.0, 0, "0,00"},
        {Formato::M, QVariant(), 0, "0,00"},
        {Formato::M, 123456789.126, 0, "123.456.789,13"},
        {Formato::M10, 1234.5, 0, "  1.234,50"},
        {Formato::M10, 1234567.5, 0, "1.234.567,50"},
        {Formato::N, 1234.0, 0, "001234"},
        {Formato::N, 1234567.0, 0, "1234567"},
        {Formato::T, "ABCDEFGHIJ", 4, "ABCD"},
        {Formato::T, "AB", 4, "AB"},
        {Formato::Texto, 20.0, 0, "20"},
        {Formato::Texto, 12.5, 0, "12,5"},
        {Formato::Texto, 2, 0, "2"},
        {Formato::Texto, QVariant(), 0, ""},
        {Formato::Texto, "O Mesmo", 0, "O Mesmo"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formata(c.formato, c.valor, c.largura), c.esperado)
            << int(c.formato) << " " << qPrintable(c.valor.toString());
}

// A layout has a piece length and a limit of three pieces, and text beyond them is dropped. Famelo
// splits 300 characters into 122, 122 and 56, but of 400 it keeps 366. Cestavio keeps 240 of 300.
TEST(FormatosCampo, ObservationsAreJoinedAndCutInTheLayoutsPieces)
{
    const QString trezentos = QString(300, u'a');
    const QString quatrocentos = QString(400, u'b');
    struct Case {
        const DescricaoLayout& layout;
        QString texto;
        // The expected length of each piece, in order; an empty text gives no piece at all.
        std::vector<int> pecas;
    };
    const std::vector<Case> cases = {
        {layoutFamelo(), trezentos, {122, 122, 56}},
        {layoutCalmira(), trezentos, {122, 122, 56}},
        {layoutFamelo(), quatrocentos, {122, 122, 122}},
        {layoutCestavio(), trezentos, {80, 80, 80}},
        {layoutCestavio(), "uma linha", {9}},
        {layoutFamelo(), "", {}},
        {layoutFamelo(), "  primeira  \r\n segunda\nterceira  ", {25}},
    };
    for (const Case& c : cases) {
        const QStringList pecas = pecasObservacao(c.layout, c.texto);
        std::vector<int> tamanhos;
        for (const QString& p : pecas)
            tamanhos.push_back(int(p.size()));
        // Comparing the vectors checks the number of pieces and each length together.
        EXPECT_EQ(tamanhos, c.pecas) << qPrintable(c.layout.nome) << " " << c.texto.size();
    }
    // The lengths alone wouldn't show where blanks went. Lines are trimmed and joined with one
    // space: 8 + 1 + 7 + 1 + 8 = 25.
    EXPECT_EQ(pecasObservacao(layoutFamelo(), "  primeira  \r\n segunda\nterceira  "),
              QStringList{"primeira segunda terceira"});
}
